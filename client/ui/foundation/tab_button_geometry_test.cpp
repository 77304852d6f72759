#include "client/ui/foundation/tab_button_geometry.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Shape = TabButtonGeometry::Shape;

TEST(TabButtonGeometryTest, LayoutPerOrientation) {
  const TabButtonGeometry up(TabButtonOrientation::kUp, {40, 20}, 1);
  EXPECT_EQ(up.outline(), (Shape{{0, 0, 40, 20}, 4, 4, 0, 0}));
  // The inner fill touches the attached (bottom) edge: border on top, left and right.
  EXPECT_EQ(up.innerFill(), (Shape{{1, 1, 38, 19}, 3, 3, 0, 0}));
  const RectF upChevron = up.chevron();
  EXPECT_DOUBLE_EQ(upChevron.x, 10);
  EXPECT_DOUBLE_EQ(upChevron.y, 6);
  EXPECT_DOUBLE_EQ(upChevron.width, 20);
  EXPECT_DOUBLE_EQ(upChevron.height, 12);
  EXPECT_EQ(up.bar(), std::nullopt);
  EXPECT_EQ(up.imageName(), "chevron.compact.up");
  EXPECT_EQ(up.accessibleValueKey(), "Collapsed");

  const TabButtonGeometry down(TabButtonOrientation::kDown, {40, 20}, 1);
  EXPECT_EQ(down.outline(), (Shape{{0, 0, 40, 20}, 0, 0, 4, 4}));
  EXPECT_EQ(down.innerFill(), (Shape{{1, 0, 38, 19}, 0, 0, 3, 3}));
  const RectF downChevron = down.chevron();
  EXPECT_DOUBLE_EQ(downChevron.y, 5);
  EXPECT_DOUBLE_EQ(downChevron.height, 12);
  ASSERT_TRUE(down.bar());
  EXPECT_DOUBLE_EQ(down.bar()->x, 2);
  EXPECT_DOUBLE_EQ(down.bar()->y, 3);
  EXPECT_DOUBLE_EQ(down.bar()->width, 36);
  EXPECT_DOUBLE_EQ(down.bar()->height, 2);
  EXPECT_EQ(down.imageName(), "chevron.compact.down");
  EXPECT_EQ(down.accessibleValueKey(), "Expanded");
}

TEST(TabButtonGeometryTest, WithoutBorderTheFillCoversTheOutline) {
  const TabButtonGeometry tab(TabButtonOrientation::kUp, {40, 20}, 0);
  EXPECT_EQ(tab.innerFill().rect, tab.outline().rect);
  EXPECT_EQ(tab.innerFill().topLeft, 3);
}

}  // namespace
}  // namespace orvanta
