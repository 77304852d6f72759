#include "client/ui/statusbar/split_view_geometry.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

constexpr double kHeight = 500;
const SplitViewGeometry kGeometry;

TEST(SplitViewGeometryTest, PanesShareTheHeightByPosition) {
  EXPECT_DOUBLE_EQ(kGeometry.collapsedPosition(kHeight), 0.92);
  EXPECT_DOUBLE_EQ(currentDividerPosition(kGeometry, {.collapsed = true}, kHeight), 0.92);
  EXPECT_DOUBLE_EQ((1 - currentDividerPosition(kGeometry, {.collapsed = true}, kHeight)) * kHeight, 40);
  EXPECT_DOUBLE_EQ(currentDividerPosition(kGeometry, {}, kHeight), 0.5);
  EXPECT_DOUBLE_EQ(currentDividerPosition(kGeometry, {.collapsed = true, .dividerPosition = 0.6}, kHeight),
                   0.6);
  EXPECT_EQ(kGeometry.collapsedPosition(0), 0);
}

TEST(SplitViewGeometryTest, DragStaysBetweenThirtyPercentAndTheCollapsedPosition) {
  struct Case {
    double translation;
    double position;
  };
  const Case cases[] = {{-400, 0.3}, {-50, 0.4}, {0, 0.5}, {100, 0.7}, {400, 0.92}};
  for (const auto& c : cases) {
    const auto state = dividerDragged(kGeometry, {}, c.translation, kHeight);
    EXPECT_TRUE(state.isDragging);
    EXPECT_DOUBLE_EQ(*state.dividerPosition, c.position) << c.translation;
  }
  // Each change adds only what the divider has not followed yet.
  auto state = dividerDragged(kGeometry, {}, -50, kHeight);
  state = dividerDragged(kGeometry, state, -50, kHeight);
  EXPECT_DOUBLE_EQ(*state.dividerPosition, 0.3);
}

TEST(SplitViewGeometryTest, DraggingACollapsedPaneOpenKeepsTheDraggedPosition) {
  SplitViewState state{.collapsed = true};
  state = splitViewAppeared(kGeometry, state, kHeight);
  state = dividerDragged(kGeometry, state, -160, kHeight);
  const auto end = dividerDragEnded(kGeometry, state, kHeight);
  EXPECT_FALSE(end.state.collapsed);
  EXPECT_TRUE(end.clearDraggingLater);
  EXPECT_TRUE(end.state.isDragging);
  // The parent sees `collapsed` change while the drag still counts: the position stays.
  const auto after = collapsedChanged(kGeometry, end.state, true);
  EXPECT_DOUBLE_EQ(*after.dividerPosition, 0.6);
}

TEST(SplitViewGeometryTest, DraggingAnExpandedPaneToTheBottomCollapsesIt) {
  auto state = dividerDragged(kGeometry, {}, 300, kHeight);
  const auto end = dividerDragEnded(kGeometry, state, kHeight);
  EXPECT_TRUE(end.state.collapsed);
  EXPECT_FALSE(end.state.isDragging);
  EXPECT_FALSE(end.clearDraggingLater);
  const auto after = collapsedChanged(kGeometry, end.state, false);
  EXPECT_EQ(after.dividerPosition, std::nullopt);
  EXPECT_DOUBLE_EQ(currentDividerPosition(kGeometry, after, kHeight), 0.92);
}

TEST(SplitViewGeometryTest, ADragEndingBetweenTheLimitsLeavesTheDragFlag) {
  auto state = dividerDragged(kGeometry, {}, 50, kHeight);
  const auto end = dividerDragEnded(kGeometry, state, kHeight);
  EXPECT_FALSE(end.state.collapsed);
  EXPECT_TRUE(end.state.isDragging);
}

TEST(SplitViewGeometryTest, TabButtonsToggleAndTheExpandedOneForgetsThePosition) {
  SplitViewState state{.dividerPosition = 0.4};
  state = expandedTabPressed(state);
  EXPECT_TRUE(state.collapsed);
  EXPECT_EQ(state.dividerPosition, std::nullopt);
  state = collapsedChanged(kGeometry, state, false);
  state = collapsedTabPressed(state);
  state = collapsedChanged(kGeometry, state, true);
  EXPECT_FALSE(state.collapsed);
  EXPECT_DOUBLE_EQ(*state.dividerPosition, 0.5);
}

TEST(SplitViewGeometryTest, PresentingTheWindowKeepsACollapsedPaneAtItsHeight) {
  SplitViewState state{.collapsed = true, .dividerPosition = 0.92};
  state = mainWindowPresented(kGeometry, state, 800);
  EXPECT_NEAR((1 - *state.dividerPosition) * 800, 40, 1e-9);
  SplitViewState expanded{.dividerPosition = 0.4};
  EXPECT_EQ(mainWindowPresented(kGeometry, expanded, 800), expanded);
}

TEST(SplitViewGeometryTest, CollapsedDividerLineWidensUnderAFocusedButton) {
  const auto plain = collapsedDividerSegments(kGeometry, 300, false);
  EXPECT_DOUBLE_EQ(plain.before + plain.underButton + plain.after, 300);
  EXPECT_DOUBLE_EQ(plain.underButton, 38);
  const auto focused = collapsedDividerSegments(kGeometry, 300, true);
  EXPECT_DOUBLE_EQ(focused.underButton, plain.underButton + 4);
  EXPECT_DOUBLE_EQ(focused.before, plain.before - 2);
  EXPECT_DOUBLE_EQ(focused.before + focused.underButton + focused.after, 300 + 4 - 2);
}

}  // namespace
}  // namespace orvanta
