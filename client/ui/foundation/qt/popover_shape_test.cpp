#include "client/ui/foundation/qt/popover_shape.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The popover's outline: a body below (or above) the arrow's band, and the arrow pointing out of the band at
// `arrowX`, never into a rounded corner.
TEST(PopoverShapeTest, TheArrowPointsOutOfItsEdgeAtItsPlaceAndClearsTheCorners) {
  struct Case {
    const char* name;
    double arrowX;
    bool onTop;
    QPointF inside;
    QPointF outside;
  };
  const Case cases[] = {
      {"top, at 50", 50, true, {50, 3}, {30, 3}},
      {"top, at 50: the body", 50, true, {50, 30}, {50, -1}},
      {"top, asked for the corner", 0, true, {14, 3}, {4, 3}},
      {"top, asked beyond the far corner", 500, true, {86, 3}, {96, 3}},
      {"bottom, at 40", 40, false, {40, 55}, {70, 55}},
      {"bottom, at 40: the body", 40, false, {40, 20}, {40, 59}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPainterPath path = PopoverShape::outline({100, 58}, 6, 8, c.arrowX, c.onTop);
    EXPECT_TRUE(path.contains(c.inside));
    EXPECT_FALSE(path.contains(c.outside));
  }
}

TEST(PopoverShapeTest, ABodyTooNarrowForAnArrowHasNone) {
  const QPainterPath path = PopoverShape::outline({20, 40}, 6, 8, 10, true);
  EXPECT_FALSE(path.contains(QPointF(10, 2)));
  EXPECT_TRUE(path.contains(QPointF(10, 20)));
}

}  // namespace
}  // namespace orvanta
