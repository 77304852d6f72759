#include "base/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvanta {
namespace {

// Rectangles that touch along an edge share no area: neither the overlap test nor the intersection may count
// the edge, or a window beside another would be taken as covering it.
TEST(GeometryTest, OverlapCountsAreaNotTouchingEdges) {
  const RectF screen{0, 0, 100, 50};
  struct Case {
    RectF other;
    bool intersects;
    RectF intersection;
  };
  const std::vector<Case> cases = {
      {{90, 40, 20, 20}, true, {90, 40, 10, 10}},    {{10, 10, 5, 5}, true, {10, 10, 5, 5}},
      {{-10, -10, 200, 200}, true, {0, 0, 100, 50}}, {{100, 0, 10, 10}, false, {100, 0, 0, 0}},
      {{0, 50, 10, 10}, false, {0, 50, 0, 0}},       {{-20, 0, 10, 10}, false, {0, 0, 0, 0}},
      {{10, 10, 0, 5}, false, {10, 10, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screen.intersects(c.other), c.intersects) << c.other.x << "," << c.other.y;
    EXPECT_EQ(c.other.intersects(screen), c.intersects) << c.other.x << "," << c.other.y;
    EXPECT_EQ(screen.intersected(c.other), c.intersection) << c.other.x << "," << c.other.y;
  }
}

TEST(GeometryTest, ContainsTheLowerAndLeftEdgesOnly) {
  const RectI rect{10, 20, 5, 5};
  EXPECT_TRUE(rect.contains(10, 20));
  EXPECT_TRUE(rect.contains(14, 24));
  EXPECT_FALSE(rect.contains(15, 20));
  EXPECT_FALSE(rect.contains(10, 25));
  EXPECT_FALSE(rect.contains(9, 20));
}

TEST(GeometryTest, ARectangleWithoutAreaIsEmpty) {
  EXPECT_TRUE((RectI{0, 0, 0, 5}).isEmpty());
  EXPECT_TRUE((RectI{0, 0, 5, -1}).isEmpty());
  EXPECT_TRUE((RectF{0, 0, std::nan(""), 5}).isEmpty());
  EXPECT_FALSE((RectF{-5, -5, 0.5, 0.5}).isEmpty());
}

}  // namespace
}  // namespace orvanta
