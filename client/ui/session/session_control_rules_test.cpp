#include "client/ui/session/session_control_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(SessionControlRulesTest, RadioRowsAreDrawnInTheirRoles) {
  struct Case {
    bool selected, destructive;
    RadioButtonRoles roles;
  };
  const Case cases[] = {
      {false, false, {"onWindow", "checkboxBorderActive", "onWindow"}},
      {true, false, {"onWindow", "onWindow", "onWindow"}},
      {false, true, {"onWindowDanger", "onWindowDanger", "onWindowDanger"}},
      {true, true, {"onWindowDanger", "onWindowDanger", "onWindowDanger"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(radioButtonRoles(c.selected, c.destructive), c.roles) << c.selected << c.destructive;
}

TEST(SessionControlRulesTest, AgentIndicatorCountsTheTechnicians) {
  struct Case {
    int count;
    std::string_view icon, key;
    std::optional<std::string> badge;
  };
  const Case cases[] = {
      {0, "onWindowGrayIcon", "statusbar-tooltip-no-agents", std::nullopt},
      {1, "onWindowGrayIconActive", "statusbar-tooltip-agent-connected", std::nullopt},
      {2, "onWindowGrayIconActive", "statusbar-tooltip-multiple-agents", "2"},
      {3, "onWindowGrayIconActive", "statusbar-tooltip-multiple-agents", "3"},
      {12, "onWindowGrayIconActive", "statusbar-tooltip-multiple-agents", "12"},
  };
  for (const auto& c : cases) {
    const auto indicator = agentIndicator(c.count);
    EXPECT_EQ(indicator.iconRole, c.icon) << c.count;
    EXPECT_EQ(indicator.textKey, c.key) << c.count;
    EXPECT_EQ(indicator.badgeText, c.badge) << c.count;
  }
  EXPECT_EQ(agentIndicatorText("%@ technicians (%@)", 3), "3 technicians (3)");
  EXPECT_EQ(agentIndicatorText("One technician", 1), "One technician");
}

TEST(SessionControlRulesTest, WindowModeChoosesTheMainArea) {
  EXPECT_EQ(sessionMainArea(SessionWindowViewMode::defaultViewMode), SessionMainArea::navigation);
  EXPECT_EQ(sessionMainArea(SessionWindowViewMode::onlyFileTrasfer), SessionMainArea::fileTransferOnly);
}

TEST(SessionControlRulesTest, NavigationEntriesAndTheNotificationsThatSelectThem) {
  EXPECT_EQ(navigationItemTexts(NavigationItemType::home),
            (NavigationItemTexts{"HomeNavigationItem", "HomeNavigationItemAccessibilityHint"}));
  EXPECT_EQ(navigationItemTexts(NavigationItemType::fileTransfer),
            (NavigationItemTexts{"FilesNavigationItem", "FilesNavigationItemAccessibilityHint"}));
  EXPECT_EQ(navigationItemTexts(NavigationItemType::displaySelector),
            (NavigationItemTexts{"ScreenNavigationItem", "ScreenNavigationItemAccessibilityHint"}));
  EXPECT_EQ(navigationTargetOf("SwitchToChatTab"), NavigationItemType::home);
  EXPECT_EQ(navigationTargetOf("SwitchToFileTransferTab"), NavigationItemType::fileTransfer);
  EXPECT_EQ(navigationTargetOf("MainWindowDidPresent"), std::nullopt);
}

}  // namespace
}  // namespace orvanta
