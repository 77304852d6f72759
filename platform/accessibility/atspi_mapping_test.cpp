#include "platform/accessibility/atspi_mapping.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include "platform/accessibility/window_stacking.h"

namespace platform {
namespace {

TEST(WindowStackingTest, HitTestOrderFollowsTheWindowSystemsStacking) {
  // Two applications overlap at (150, 150); the window system has pid 2 on top.
  const std::vector<WindowCandidate> candidates = {
      {1, {100, 100, 200, 200}, true},   // 0
      {2, {120, 120, 200, 200}, false},  // 1
      {3, {500, 500, 100, 100}, false},  // 2: not under the point
      {4, {0, 0, 1000, 1000}, false},    // 3: a process the stacking order does not show
  };
  const std::vector<StackedWindow> stacking = {
      {2, {120, 120, 200, 200}},
      {9, {140, 140, 10, 10}},  // on top, but not under the point
      {1, {100, 100, 200, 200}},
  };
  EXPECT_EQ(hitTestOrder(candidates, stacking, 150, 150), (std::vector<std::size_t>{1, 0, 3}));
  // Without a stacking order the accessibility tree's order stands.
  EXPECT_EQ(hitTestOrder(candidates, {}, 150, 150), (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_TRUE(hitTestOrder(candidates, stacking, 2000, 2000).empty());
}

TEST(WindowStackingTest, WindowsOfOneProcessPutTheActiveOneThenNewerOnesFirst) {
  const std::vector<WindowCandidate> candidates = {
      {7, {0, 0, 100, 100}, false},
      {7, {0, 0, 100, 100}, false},
      {7, {0, 0, 100, 100}, true},
      {8, {0, 0, 100, 100}, false},
  };
  EXPECT_EQ(hitTestOrder(candidates, {{7, {0, 0, 100, 100}}}, 10, 10),
            (std::vector<std::size_t>{2, 1, 0, 3}));
}

TEST(WindowStackingTest, RectanglesHoldTheirNearEdgesOnly) {
  AXRect rect{10, 10, 5, 5};
  EXPECT_TRUE(rectContains(rect, 10, 10));
  EXPECT_FALSE(rectContains(rect, 15, 12));
  EXPECT_FALSE(rectContains(rect, 12, 15));
  EXPECT_FALSE(rectContains({10, 10, 0, 5}, 10, 10));
}

TEST(AtspiRolesTest, RolesMapToTheElementInterfacesNames) {
  struct Case {
    int role;
    bool topLevel;
    AXRoleNames expected;
  };
  const Case cases[] = {
      {ATSPI_ROLE_APPLICATION, false, {"AXApplication", ""}},
      // An application's children are its windows whatever the toolkit calls them.
      {ATSPI_ROLE_FILLER, true, {"AXWindow", "AXStandardWindow"}},
      {ATSPI_ROLE_DIALOG, true, {"AXWindow", "AXDialog"}},
      {ATSPI_ROLE_FILLER, false, {"AXGroup", ""}},
      {ATSPI_ROLE_PASSWORD_TEXT, false, {"AXTextField", "AXSecureTextField"}},
      {ATSPI_ROLE_ENTRY, false, {"AXTextField", ""}},
      {ATSPI_ROLE_TEXT, false, {"AXTextField", ""}},
      {ATSPI_ROLE_PUSH_BUTTON, false, {"AXButton", ""}},
      {ATSPI_ROLE_TOGGLE_BUTTON, false, {"AXCheckBox", "AXToggle"}},
      {ATSPI_ROLE_LABEL, false, {"AXStaticText", ""}},
      {ATSPI_ROLE_DOCUMENT_WEB, false, {"AXWebArea", ""}},
      {ATSPI_ROLE_MENU_ITEM, false, {"AXMenuItem", ""}},
      {ATSPI_ROLE_PAGE_TAB, false, {"AXRadioButton", ""}},
      {ATSPI_ROLE_INVALID, false, {"AXUnknown", ""}},
      {9999, false, {"AXUnknown", ""}},
  };
  for (const auto& test : cases)
    EXPECT_EQ(axRoleNamesFor(test.role, test.topLevel), test.expected) << test.role;
  EXPECT_TRUE(isPasswordRole(ATSPI_ROLE_PASSWORD_TEXT));
  EXPECT_FALSE(isPasswordRole(ATSPI_ROLE_ENTRY));
  EXPECT_TRUE(isCheckableRole(ATSPI_ROLE_CHECK_BOX));
  EXPECT_FALSE(isCheckableRole(ATSPI_ROLE_PUSH_BUTTON));
}

TEST(AtspiMappingTest, BusFailuresTellSlowFromGoneApplications) {
  struct Case {
    const char* message;
    AXError expected;
  };
  const Case cases[] = {
      {"Did not receive a reply. Possible causes include: ... the reply timeout expired",
       AXError::cannotComplete},
      {"org.freedesktop.DBus.Error.NoReply: Message recipient disconnected", AXError::cannotComplete},
      {"Connection timed out", AXError::cannotComplete},
      {"The name :1.42 was not provided by any .service files", AXError::invalidUIElement},
      {"org.freedesktop.DBus.Error.UnknownObject: No such object path '/org/a11y/atspi/accessible/7'",
       AXError::invalidUIElement},
      {"org.freedesktop.DBus.Error.ServiceUnknown: The name is not activatable", AXError::invalidUIElement},
      {"Something else went wrong", AXError::failure},
      {"", AXError::failure},
  };
  for (const auto& test : cases)
    EXPECT_EQ(axErrorForBusFailure(test.message), test.expected) << test.message;
}

}  // namespace
}  // namespace platform
