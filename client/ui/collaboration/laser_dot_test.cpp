#include "client/ui/collaboration/laser_dot.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Point = LaserDot::Point;

TEST(LaserDotTest, AMoveGlidesInATenthOfASecondAndShowsTheDot) {
  LaserDot dot({960, 540});
  EXPECT_FALSE(dot.visible());
  dot.move({100, 50}, 1.0);
  EXPECT_TRUE(dot.visible());
  const Point half = dot.center(1.05);
  EXPECT_GT(half.x, 100);
  EXPECT_LT(half.x, 960);
  EXPECT_EQ(dot.center(1.1), (Point{100, 50}));
  EXPECT_FALSE(dot.animating(1.1));
}

TEST(LaserDotTest, AClickSwellsToTwoAndAQuarterTimesAndBackAndLeavesAHiddenDotHidden) {
  LaserDot dot({0, 0});
  dot.pulse({100, 50}, 0.0);
  EXPECT_FALSE(dot.visible());
  struct Row {
    double at;
    double diameter;
  };
  for (const auto& row : {Row{0.0, 10}, Row{0.3, 22.5}, Row{0.6, 10}, Row{0.9, 10}})
    EXPECT_NEAR(dot.diameter(row.at), row.diameter, 1e-9) << row.at;
  EXPECT_GT(dot.diameter(0.15), 10);
  EXPECT_LT(dot.diameter(0.15), 22.5);
  EXPECT_EQ(dot.center(0.3), (Point{100, 50}));
}

TEST(LaserDotTest, ABurstOfMovesEndsAtTheLastPositionAtMostOneGlidePerTenth) {
  LaserDot dot({0, 0});
  dot.move({10, 10}, 0.0);
  for (int i = 1; i <= 20; ++i)
    dot.move({10.0 + i, 10.0 + 2 * i}, 0.001 * i);
  // The first glide runs to its end; only then the last waiting position starts.
  EXPECT_EQ(dot.center(0.1), (Point{10, 10}));
  EXPECT_TRUE(dot.animating(0.1));
  EXPECT_EQ(dot.center(0.2), (Point{30, 50}));
  EXPECT_FALSE(dot.animating(0.2));
}

}  // namespace
}  // namespace orvanta
