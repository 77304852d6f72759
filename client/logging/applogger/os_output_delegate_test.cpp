#include "client/logging/applogger/os_output_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/logging/applogger/fake_system_log.h"

namespace orvanta {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

LogEntry entry(std::string component, LoggerVerbosity verbosity, std::string message) {
  return LogEntry{LogTimestamp(std::chrono::duration<double>(2.0)), std::move(component), verbosity,
                  std::move(message)};
}

TEST(OSOutputDelegateTest, OneHandlePerComponentAndLevelsMappedToSystemLogTypes) {
  auto log = std::make_shared<FakeSystemLog>();
  OSOutputDelegate output("com.orvanta.tarsel", LogEntryFormatter::normal(), log);
  EXPECT_EQ(output.verbosity(), LoggerVerbosity::debug);
  EXPECT_EQ(output.cadence(), LoggingCadence::immediate);

  output.callback(entry("Socket", LoggerVerbosity::warning, "slow"));
  output.callback(entry("Socket", LoggerVerbosity::status, "up"));
  output.callback(entry("", LoggerVerbosity::fatal, "gone"));
  EXPECT_THAT(log->handles(),
              ElementsAre(Pair("com.orvanta.tarsel", "Socket"), Pair("com.orvanta.tarsel", "")));

  auto records = log->records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].type, SystemLogType::error);
  EXPECT_EQ(records[0].text, "[Socket][W] slow");
  EXPECT_EQ(records[1].type, SystemLogType::info);
  EXPECT_EQ(records[2].type, SystemLogType::fault);
  EXPECT_EQ(records[2].category, "");
}

TEST(OSOutputDelegateTest, LevelToTypeTable) {
  const std::pair<LoggerVerbosity, SystemLogType> cases[] = {
      {LoggerVerbosity::status, SystemLogType::info}, {LoggerVerbosity::fatal, SystemLogType::fault},
      {LoggerVerbosity::error, SystemLogType::error}, {LoggerVerbosity::warning, SystemLogType::error},
      {LoggerVerbosity::info, SystemLogType::info},   {LoggerVerbosity::debug, SystemLogType::debug},
      {LoggerVerbosity::trace, SystemLogType::debug},
  };
  for (const auto& [level, type] : cases)
    EXPECT_EQ(OSOutputDelegate::systemLogType(level), type) << letter(level);
}

TEST(OSOutputDelegateTest, PlatformSystemLogAcceptsRecordsWithoutAJournal) {
  // Whatever the machine offers (journald or syslog, or neither), writing must not fail or block.
  OSOutputDelegate output("orvanta-tests", LogEntryFormatter::full());
  output.callback(entry("Test", LoggerVerbosity::debug, "system log smoke line"));
}

}  // namespace
}  // namespace orvanta
