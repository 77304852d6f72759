#include "client/logging/applogger/logger_verbosity.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(LoggerVerbosityTest, OnlyTheSevenValuesMakeALevelAndEachHasItsLetter) {
  struct Case {
    int value;
    std::optional<LoggerVerbosity> level;
    std::string_view letter;
  };
  const Case cases[] = {
      {0, LoggerVerbosity::status, "S"},
      {1, LoggerVerbosity::fatal, "F"},
      {5, LoggerVerbosity::error, "E"},
      {10, LoggerVerbosity::warning, "W"},
      {20, LoggerVerbosity::info, "I"},
      {50, LoggerVerbosity::debug, "D"},
      {100, LoggerVerbosity::trace, "T"},
      {2, std::nullopt, ""},
      {7, std::nullopt, ""},
      {1000, std::nullopt, ""},
      {-1, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto level = loggerVerbosityFromValue(c.value);
    EXPECT_EQ(level, c.level);
    if (level) {
      EXPECT_EQ(letter(*level), c.letter);
      EXPECT_EQ(value(*level), c.value);
    }
  }
}

TEST(LoggerVerbosityTest, AnOutputAdmitsEntriesUpToItsOwnLevel) {
  // Row: output level; columns: whether it admits status, fatal, error, warning, info, debug, trace.
  struct Case {
    LoggerVerbosity output;
    std::array<bool, 7> admitted;
  };
  const Case cases[] = {
      {LoggerVerbosity::status, {true, false, false, false, false, false, false}},
      {LoggerVerbosity::fatal, {true, true, false, false, false, false, false}},
      {LoggerVerbosity::error, {true, true, true, false, false, false, false}},
      {LoggerVerbosity::warning, {true, true, true, true, false, false, false}},
      {LoggerVerbosity::info, {true, true, true, true, true, false, false}},
      {LoggerVerbosity::debug, {true, true, true, true, true, true, false}},
      {LoggerVerbosity::trace, {true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < kAllLoggerVerbosities.size(); ++i) {
      EXPECT_EQ(admits(c.output, kAllLoggerVerbosities[i]), c.admitted[i])
          << "output " << letter(c.output) << " entry " << letter(kAllLoggerVerbosities[i]);
    }
  }
}

TEST(LoggerVerbosityTest, ParsesCommandLineLevelNames) {
  const std::pair<std::string_view, std::optional<LoggerVerbosity>> cases[] = {
      {"Fatal", LoggerVerbosity::fatal},
      {"error", LoggerVerbosity::error},
      {"WARNING", LoggerVerbosity::warning},
      {"Warn", LoggerVerbosity::warning},
      {" Info ", LoggerVerbosity::info},
      {"information", LoggerVerbosity::info},
      {"Debug", LoggerVerbosity::debug},
      {"\tTrace ", LoggerVerbosity::trace},
      {"Warn\n", std::nullopt},
      {"Status", std::nullopt},
      {"", std::nullopt},
      {"Inf", std::nullopt},
      {"Debug2", std::nullopt},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(parseLogVerbosity(name), expected) << "'" << name << "'";
}

}  // namespace
}  // namespace orvanta
