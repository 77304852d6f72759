#include "base/log/log.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PlatformLogTest, SinkReceivesEveryLevelUntilReset) {
  std::vector<std::string> lines;
  setLogSink([&](LogLevel level, std::string_view component, std::string_view message) {
    lines.push_back(std::to_string(static_cast<int>(level)) + "|" + std::string(component) + "|" +
                    std::string(message));
  });
  log(LogLevel::debug, "Net", "one");
  log(LogLevel::error, "X11", "two");
  setLogSink(nullptr);
  log(LogLevel::error, "X11", "three goes to stderr");
  EXPECT_EQ(lines, (std::vector<std::string>{"3|Net|one", "0|X11|two"}));
}

}  // namespace
}  // namespace platform
