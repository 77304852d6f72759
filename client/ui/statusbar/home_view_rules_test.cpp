#include "client/ui/statusbar/home_view_rules.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(HomeViewRulesTest, NavigationEntryColoursPreferSelectionOverHover) {
  EXPECT_EQ(navigationItemRoles(true, true),
            (NavigationItemRoles{"navigationSelected", "onNavigationSelected"}));
  EXPECT_EQ(navigationItemRoles(false, true), (NavigationItemRoles{"navigationHover", "onNavigationHover"}));
  EXPECT_EQ(navigationItemRoles(false, false), (NavigationItemRoles{"navigation", "onNavigation"}));
}

TEST(HomeViewRulesTest, ChatPaneOnlyWhileTheSessionRuns) {
  using Kind = SessionModel::SessionState::Kind;
  for (Kind kind : {Kind::pausing, Kind::resuming, Kind::started, Kind::paused})
    EXPECT_TRUE(homeShowsChatPane(kind));
  for (Kind kind : {Kind::notStarted, Kind::joinedMeeting, Kind::stopping, Kind::leaving, Kind::disconnected,
                    Kind::streamingStopped})
    EXPECT_FALSE(homeShowsChatPane(kind));
  EXPECT_EQ(homeBackgroundRole(true), "logViewerBackground");
  EXPECT_EQ(homeBackgroundRole(false), "logViewToggleOpened");
}

TEST(HomeViewRulesTest, BriefLogShowsTheNewestLineAndFollowsAtTheEnd) {
  EXPECT_EQ(briefLogCollapsedText({}), "");
  EXPECT_EQ(briefLogCollapsedText({"10:00:00.000 a", "10:00:01.000 b"}), "10:00:01.000 b");
  EXPECT_TRUE(briefLogFollows(500, 500));   // at the end
  EXPECT_TRUE(briefLogFollows(200, 500));   // shorter than the area
  EXPECT_FALSE(briefLogFollows(800, 500));  // scrolled up
  EXPECT_TRUE(briefLogShowsJumpButton(false, false));
  EXPECT_FALSE(briefLogShowsJumpButton(true, false));
  EXPECT_FALSE(briefLogShowsJumpButton(false, true));
}

}  // namespace
}  // namespace orvanta
