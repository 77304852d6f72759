#include "platform/input/wheel_clicks.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform {
namespace {

TEST(WheelClicksTest, DirectionsAndLimits) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t up, left;
    std::vector<WheelClicks> expected;
  };
  const Case cases[] = {
      {0, 0, {}},
      {3, 0, {{4, 3}}},
      {-3, 0, {{5, 3}}},
      {0, 2, {{6, 2}}},
      {0, -2, {{7, 2}}},
      {1, -1, {{4, 1}, {7, 1}}},
      {1000, -1000, {{4, 1000}, {7, 1000}}},
      {1001, kMax, {{4, 1000}, {6, 1000}}},
      {kMin, kMin, {{5, 1000}, {7, 1000}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wheelClicks(c.up, c.left, 1000), c.expected) << c.up << "," << c.left;
}

}  // namespace
}  // namespace platform
