#include "client/logging/applogger/log_entry_formatter.h"

#include <ctime>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

LogTimestamp secondsSinceEpoch(double seconds) {
  return LogTimestamp(std::chrono::duration<double>(seconds));
}

// A timestamp at the given local time of day today, plus milliseconds.
LogTimestamp localTime(int hour, int minute, int second, int milliseconds) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  double whole = static_cast<double>(std::mktime(&local));
  return secondsSinceEpoch(whole + milliseconds / 1000.0 + 0.0002);
}

TEST(LogEntryFormatterTest, EachLayoutGivesItsExactText) {
  const LogEntry entry{secondsSinceEpoch(1765800000.25), "Socket Service", LoggerVerbosity::info,
                       "Connected"};
  const LogEntry twoLines{secondsSinceEpoch(1.5), "RPC", LoggerVerbosity::warning, "first\r\nsecond\nthird"};
  const LogEntry noComponent{secondsSinceEpoch(2), "", LoggerVerbosity::trace, "x"};

  struct Case {
    const char* name;
    LogEntryFormatter formatter;
    const LogEntry& entry;
    std::string expected;
  };
  const Case cases[] = {
      {"normal", LogEntryFormatter::normal(), entry, "[Socket Service][I] Connected"},
      {"full", LogEntryFormatter::full(), entry, "[1765800000.25][Socket Service][I] Connected"},
      {"collapse", LogEntryFormatter::fullCollapseMultilines(), entry,
       "[1765800000.25][Socket Service][I] Connected"},
      {"normal multi-line", LogEntryFormatter::normal(), twoLines, "[RPC][W] first\r\nsecond\nthird"},
      {"full multi-line", LogEntryFormatter::full(), twoLines, "[1.5][RPC][W] first\r\nsecond\nthird"},
      {"collapse multi-line", LogEntryFormatter::fullCollapseMultilines(), twoLines,
       "[1.5][RPC][W] first\r second third"},
      {"normal empty component", LogEntryFormatter::normal(), noComponent, "[][T] x"},
      {"full whole seconds", LogEntryFormatter::full(), noComponent, "[2.0][][T] x"},
      {"custom", LogEntryFormatter::custom([](const LogEntry& e) { return e.message + "!"; }), entry,
       "Connected!"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.formatter.format(c.entry), c.expected) << c.name;
}

TEST(LogEntryFormatterTest, HumanReadableTimeUsesLocalTimeOfDayAndCollapsesLines) {
  const LogEntry entry{localTime(9, 5, 3, 7), "Socket Service", LoggerVerbosity::info, "Connected"};
  EXPECT_EQ(LogEntryFormatter::humanReadableTime().format(entry),
            "09:05:03.007: [Socket Service] [I] Connected");

  const LogEntry multiLine{localTime(23, 59, 59, 999), "", LoggerVerbosity::error, "a\r\nb\nc"};
  EXPECT_EQ(LogEntryFormatter::humanReadableTime().format(multiLine), "23:59:59.999: [] [E] a\r b c");
}

// One formatter on one thread, entry after entry, as the file output writes them: the time of day of a second
// is kept from entry to entry, so each entry must still show its own milliseconds, and a new second, minute
// or hour (or an earlier one: the clock may be set back) its own time.
TEST(LogEntryFormatterTest, ConsecutiveEntriesEachShowTheirOwnTimeOfDay) {
  struct Step {
    int hour, minute, second, milliseconds;
    const char* expected;
  };
  const Step steps[] = {
      {10, 20, 30, 0, "10:20:30.000"},   {10, 20, 30, 1, "10:20:30.001"},   {10, 20, 30, 999, "10:20:30.999"},
      {10, 20, 31, 0, "10:20:31.000"},   {10, 21, 31, 500, "10:21:31.500"}, {11, 21, 31, 500, "11:21:31.500"},
      {10, 20, 30, 250, "10:20:30.250"}, {10, 20, 30, 250, "10:20:30.250"}, {0, 0, 0, 5, "00:00:00.005"},
  };
  const LogEntryFormatter formatter = LogEntryFormatter::humanReadableTime();
  for (const Step& step : steps) {
    const LogEntry entry{localTime(step.hour, step.minute, step.second, step.milliseconds), "C",
                         LoggerVerbosity::info, "m"};
    EXPECT_EQ(formatter.format(entry), std::string(step.expected) + ": [C] [I] m") << step.expected;
    EXPECT_EQ(LogEntryFormatter::timeOfDay(entry.timestamp), step.expected);
  }
}

TEST(LogEntryFormatterTest, SecondsAreTheShortestRoundTripTextInPlainNotation) {
  const std::pair<double, std::string_view> cases[] = {
      {1.5, "1.5"},
      {2.0, "2.0"},
      {0.0, "0.0"},
      {0.1, "0.1"},
      {1765800000.123, "1765800000.123"},
      {1765800000.1234567, "1765800000.1234567"},
      {1e17, "100000000000000000.0"},
      {1e-7, "0.0000001"},
  };
  for (const auto& [seconds, expected] : cases) {
    std::string text = LogEntryFormatter::seconds(secondsSinceEpoch(seconds));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::stod(text), seconds);
  }
}

}  // namespace
}  // namespace orvanta
