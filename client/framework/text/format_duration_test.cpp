#include "client/framework/text/format_duration.h"

#include <limits>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(FormatDurationTest, WritesHoursMinutesAndSecondsInEnglish) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0 sec"},
      {0.4, "0 sec"},
      {59, "59 sec"},
      {59.9, "59 sec"},
      {60, "1 min"},
      {61, "1 min, 1 sec"},
      {3600, "1 hr"},
      {3601, "1 hr, 1 sec"},
      {3661, "1 hr, 1 min, 1 sec"},
      {7322, "2 hr, 2 min, 2 sec"},
      {90000, "25 hr"},
      {-61, "-1 min, 1 sec"},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {std::numeric_limits<double>::infinity(), ""},
  };
  for (const auto& [seconds, expected] : cases)
    EXPECT_EQ(formatDuration(seconds), expected) << seconds;
}

}  // namespace
}  // namespace orvanta
