#include "client/ui/session/client_screens.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using State = ClientModel::ClientState;

TEST(ClientScreensTest, EachClientStateShowsItsScreen) {
  struct Case {
    State state;
    ClientScreenKind kind;
    std::string_view branch;
  };
  const Case cases[] = {
      {State::autoclosing(12), ClientScreenKind::disconnected, "disconnected"},
      {State::disconnected(), ClientScreenKind::disconnected, "disconnected"},
      {State::sessionEnded(true), ClientScreenKind::sessionEnded, "sessionEnded"},
      {State::sessionEnded(false), ClientScreenKind::sessionEnded, "sessionEnded"},
      {State::offline(State::prompting()), ClientScreenKind::offline, "offline"},
      {State::offline(State::connected()), ClientScreenKind::offline, "offline"},
      {State::initial(), ClientScreenKind::initial, "initial"},
      {State::prompting(), ClientScreenKind::prompt, "prompt"},
      {State::discovering(), ClientScreenKind::progress, "discovering"},
      {State::authorizing(), ClientScreenKind::consent, "consent"},
      {State::validatingDevice(), ClientScreenKind::progress, "validatingDevice"},
      {State::connecting(), ClientScreenKind::progress, "connecting"},
      {State::disconnecting(), ClientScreenKind::progress, "disconnecting"},
      {State::connected(), ClientScreenKind::session, "session"},
      {State::confirmEndSession(), ClientScreenKind::session, "session"},
      {State::permissionsAllowed(), ClientScreenKind::defaultView, "default"},
      {State::permissionsDenied(), ClientScreenKind::defaultView, "default"},
      {State::leaving(), ClientScreenKind::defaultView, "default"},
      {State::closed(), ClientScreenKind::defaultView, "default"},
  };
  for (const auto& c : cases) {
    const auto choice = clientScreenFor(c.state);
    EXPECT_EQ(choice.kind, c.kind) << c.state.description();
    EXPECT_EQ(choice.branch, c.branch) << c.state.description();
    EXPECT_EQ(choice.largestTextSize, c.kind == ClientScreenKind::consent) << c.state.description();
  }
}

TEST(ClientScreensTest, ProgressScreensSayWhatTheClientWaitsFor) {
  struct Case {
    State state;
    std::string pin;
    std::string message;
  };
  const Case cases[] = {
      {State::discovering(), "123456", "L:FetchingSession 123456..."},
      {State::discovering(), "", "L:FetchingSession ..."},
      {State::disconnecting(), "123456", "L:Disconnecting..."},
      {State::validatingDevice(), "123456", "default"},
      {State::connecting(), "123456", "default"},
  };
  for (const auto& c : cases) {
    const auto choice = clientScreenFor(c.state);
    const std::string localized = "L:" + std::string(choice.messageKey);
    EXPECT_EQ(progressMessage(choice, localized, "default", c.pin), c.message) << c.state.description();
  }
}

TEST(ClientScreensTest, ScreensAskTheWindowForTheirSizeResizingAndTitle) {
  using K = WindowSizeOption::Kind;
  struct Case {
    ClientScreenKind kind;
    K size;
    double width;
    bool animate;
    bool resizable;
    bool showsTitle;
  };
  const Case cases[] = {
      {ClientScreenKind::progress, K::kNone, 0, false, false, false},
      {ClientScreenKind::offline, K::kNone, 0, false, false, false},
      {ClientScreenKind::prompt, K::kDefaultSize, 400, false, false, false},
      {ClientScreenKind::consent, K::kNone, 0, false, false, true},
      {ClientScreenKind::disconnected, K::kNone, 0, false, true, true},
      {ClientScreenKind::sessionEnded, K::kDefaultSize, 400, false, false, true},
      {ClientScreenKind::session, K::kCustomSize, 600, true, true, true},
      {ClientScreenKind::initial, K::kNone, 0, false, false, false},
      {ClientScreenKind::defaultView, K::kNone, 0, false, false, false},
  };
  for (const auto& c : cases) {
    const auto traits = screenTraits(c.kind);
    EXPECT_EQ(traits.windowSize.kind, c.size) << screenName(c.kind);
    EXPECT_EQ(traits.windowSize.width, c.width) << screenName(c.kind);
    EXPECT_EQ(traits.windowSize.animate, c.animate) << screenName(c.kind);
    EXPECT_EQ(traits.resizable, c.resizable) << screenName(c.kind);
    EXPECT_EQ(traits.showsTitle, c.showsTitle) << screenName(c.kind);
  }
  EXPECT_EQ(screenTraits(ClientScreenKind::session).windowSize.height, 450);
}

TEST(ClientScreensTest, TitleRowIsAsHighAsTheWindowsTitleBar) {
  EXPECT_EQ(titleBarHeight(true, 330, 300), 30);
  EXPECT_EQ(titleBarHeight(false, 330, 300), 28.5);
  // Without decorations the frame is the content: the row keeps its own height.
  EXPECT_EQ(titleBarHeight(true, 300, 300), 28.5);
}

TEST(ClientScreensTest, NotificationSheetTakesItsContentsSizeOrTheFallback) {
  struct Case {
    double width, height;
    bool highContrast;
    SheetSize size;
  };
  const Case cases[] = {
      {420, 200, false, {420, 200}}, {420, 200, true, {420, 200}}, {0, 0, false, {360, 270}},
      {0, 0, true, {366, 276}},      {420, 1, false, {360, 270}},  {1, 300, true, {366, 276}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(notificationSheetSize(c.width, c.height, c.highContrast), c.size) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace orvanta
