#include "client/ui/screen_selection/screen_selection_rules.h"

#include <vector>

#include <gtest/gtest.h>

#include "client/framework/models/support_data.h"

namespace orvanta {
namespace {

StreamingDisplay display(uint32_t id, double x, double y, double w, double h) {
  StreamingDisplay d;
  d.id = id;
  d.frame = {x, y, w, h};
  d.resolution = {w, h};
  return d;
}

SessionModel sessionWithPolicy(std::optional<SelectScreenPolicy> policy) {
  SessionModel session;
  session.sessionData.emplace();
  session.sessionData->config.emplace();
  session.sessionData->config->sessionfeatures = SupportData::Config::Sessionfeatures{};
  session.sessionData->config->sessionfeatures->select_screen_policy = policy;
  return session;
}

TEST(ScreenSelectionRulesTest, BoundingFrameCoversEveryDisplay) {
  // A second display above the first one (smaller y on the X screen), shifted right.
  const std::vector<StreamingDisplay> displays = {display(7, 0, 1080, 1920, 1080),
                                                  display(9, 500, 0, 1280, 1080)};
  EXPECT_EQ(displaysBoundingFrame(displays, 7), (DisplayRect{0, 0, 1920, 2160}));
  // Without a shared display the union starts from the zero rectangle.
  EXPECT_EQ(displaysBoundingFrame({display(3, 100, 100, 50, 50)}, 0), (DisplayRect{0, 0, 150, 150}));
  EXPECT_EQ(displaysBoundingFrame({display(3, 100, 100, 50, 50)}, 3), (DisplayRect{100, 100, 50, 50}));
  EXPECT_EQ(displaysBoundingFrame({}, 0), (DisplayRect{0, 0, 0, 0}));
}

TEST(ScreenSelectionRulesTest, TilesKeepTheRealArrangementScaledIntoThePane) {
  const std::vector<StreamingDisplay> displays = {display(7, 0, 1080, 1920, 1080),
                                                  display(9, 500, 0, 1280, 1080)};
  const auto bounds = displaysBoundingFrame(displays, 7);
  const double scale = thumbnailScale(960, 540, bounds, displays.size());
  EXPECT_DOUBLE_EQ(scale, 0.25);
  // The upper display's tile lies above the lower one's.
  EXPECT_EQ(thumbnailTileRect(displays[1].frame, bounds, scale), (DisplayRect{125, 0, 320, 270}));
  EXPECT_EQ(thumbnailTileRect(displays[0].frame, bounds, scale), (DisplayRect{0, 270, 480, 270}));
  EXPECT_EQ(thumbnailOffsets(960, 540, bounds, scale), (ThumbnailOffsets{240, 0}));
}

TEST(ScreenSelectionRulesTest, OneDisplayIsDrawnAtHalfTheFittingScale) {
  const auto one = display(1, 0, 0, 1000, 500);
  const auto bounds = displaysBoundingFrame({one}, 1);
  EXPECT_DOUBLE_EQ(thumbnailScale(500, 500, bounds, 1), 0.25);
  EXPECT_DOUBLE_EQ(thumbnailScale(500, 500, bounds, 2), 0.5);
  EXPECT_DOUBLE_EQ(thumbnailScale(500, 500, DisplayRect{}, 0), 0);
  // A picture larger than the pane is not pushed off its edge.
  EXPECT_EQ(thumbnailOffsets(10, 10, bounds, 1), (ThumbnailOffsets{0, 0}));
}

TEST(ScreenSelectionRulesTest, OnlyATechnicianOnlyPolicyTakesTheChoiceAway) {
  EXPECT_TRUE(userCanSelectScreen(std::nullopt));
  EXPECT_TRUE(userCanSelectScreen(SessionModel{}));
  EXPECT_TRUE(userCanSelectScreen(sessionWithPolicy(std::nullopt)));
  EXPECT_TRUE(userCanSelectScreen(sessionWithPolicy(SelectScreenPolicy::user)));
  EXPECT_TRUE(userCanSelectScreen(sessionWithPolicy(SelectScreenPolicy::both)));
  EXPECT_FALSE(userCanSelectScreen(sessionWithPolicy(SelectScreenPolicy::agent)));
}

TEST(ScreenSelectionRulesTest, TilesSendOnlyANewChoiceAndOutlineBySelectionAndHover) {
  EXPECT_TRUE(tileSelectionSends(false, true));
  EXPECT_FALSE(tileSelectionSends(true, true));
  EXPECT_FALSE(tileSelectionSends(false, false));
  EXPECT_EQ(tileOutline(false, false, true), (TileOutline{1, false}));
  EXPECT_EQ(tileOutline(true, false, true), (TileOutline{3, true}));
  EXPECT_EQ(tileOutline(false, true, false), (TileOutline{3, true}));
  EXPECT_EQ(tileOutline(true, false, false), (TileOutline{1, false}));
}

TEST(ScreenSelectionRulesTest, ViewersAreNamedInOrder) {
  SessionModel session;
  EXPECT_EQ(viewersString(session), "");
  session.configuration.attendeeList["b"] = Viewer{.name = "Bea", .id = "b"};
  session.configuration.attendeeList["a"] = Viewer{.name = "Anna", .id = "a"};
  EXPECT_EQ(viewersString(session), "Anna, Bea");
}

}  // namespace
}  // namespace orvanta
