#include "client/ui/foundation/rounded_corner.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Kind = RoundedCorner::Element::Kind;
using Element = RoundedCorner::Element;

Element move(double x, double y) {
  return {Kind::kMove, {x, y}, {}, {}};
}
Element line(double x, double y) {
  return {Kind::kLine, {x, y}, {}, {}};
}
Element curve(PointF to, PointF c1, PointF c2) {
  return {Kind::kCurve, to, c1, c2};
}
Element close() {
  return {Kind::kClose, {}, {}, {}};
}

TEST(RoundedCornerTest, PathsPointByPoint) {
  const std::vector<Element> kRectangle = {move(0, 0),  line(100, 0), line(100, 40),
                                           line(0, 40), line(0, 0),   close()};
  const struct {
    const char* name;
    double radius;
    long corners;
    RectF rect;
    std::vector<Element> path;
  } cases[] = {
      {"no corner", 10, 0, {0, 0, 100, 40}, kRectangle},
      {"all corners, radius 0", 0, RoundedCorner::kAllCorners, {0, 0, 100, 40}, kRectangle},
      {"top corners",
       10,
       RoundedCorner::kTopLeft | RoundedCorner::kTopRight,
       {0, 0, 100, 40},
       {move(10, 0), line(90, 0), curve({100, 10}, {95, 0}, {100, 5}), line(100, 40), line(0, 40),
        line(0, 10), curve({10, 0}, {0, 5}, {5, 0}), close()}},
      {"bottom corners of a bar away from the origin",
       4,
       RoundedCorner::kBottomLeft | RoundedCorner::kBottomRight,
       {10, 20, 50, 30},
       {move(10, 20), line(60, 20), line(60, 46), curve({56, 50}, {60, 48}, {58, 50}), line(14, 50),
        curve({10, 46}, {12, 50}, {10, 48}), line(10, 20), close()}},
      {"button, all corners radius 6",
       6,
       RoundedCorner::kAllCorners,
       {0, 0, 90, 35},
       {move(6, 0), line(84, 0), curve({90, 6}, {87, 0}, {90, 3}), line(90, 29),
        curve({84, 35}, {90, 32}, {87, 35}), line(6, 35), curve({0, 29}, {3, 35}, {0, 32}), line(0, 6),
        curve({6, 0}, {0, 3}, {3, 0}), close()}},
      // Bits beyond the four corners are ignored.
      {"unknown bits", 10, 16 | 32, {0, 0, 100, 40}, kRectangle},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundedCorner(c.radius, c.corners).path(c.rect), c.path) << c.name;
  }
}

}  // namespace
}  // namespace orvanta
