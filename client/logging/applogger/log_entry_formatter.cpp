#include "client/logging/applogger/log_entry_formatter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace orvanta {

LogEntryFormatter LogEntryFormatter::custom(CustomFormat format) {
  LogEntryFormatter formatter(Kind::custom);
  formatter.custom_ = std::move(format);
  return formatter;
}

std::string LogEntryFormatter::seconds(LogTimestamp timestamp) {
  double value = std::fabs(timestamp.time_since_epoch().count());
  char buffer[400];
  // Fixed notation without a precision is the shortest text that reads back to the same double.
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  if (text.find('.') == std::string::npos && std::isfinite(value))
    text += ".0";
  return text;
}

std::string LogEntryFormatter::timeOfDay(LogTimestamp timestamp) {
  double total = timestamp.time_since_epoch().count();
  double whole = std::floor(total);
  auto milliseconds = static_cast<int>(std::floor((total - whole) * 1000.0));
  if (milliseconds > 999)
    milliseconds = 999;
  std::time_t time = static_cast<std::time_t>(whole);
  // Consecutive entries mostly fall in the same second; the time-zone conversion is the expensive part.
  thread_local std::time_t cachedSecond = -1;
  thread_local std::tm cachedLocal{};
  if (time != cachedSecond) {
    localtime_r(&time, &cachedLocal);
    cachedSecond = time;
  }
  char buffer[48];
  std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d.%03d", cachedLocal.tm_hour, cachedLocal.tm_min,
                cachedLocal.tm_sec, milliseconds);
  return buffer;
}

std::string LogEntryFormatter::collapseLines(std::string message) {
  for (char& c : message) {
    if (c == '\n')
      c = ' ';
  }
  return message;
}

std::string LogEntryFormatter::format(const LogEntry& entry) const {
  std::string_view level = letter(entry.verbosity);
  switch (kind_) {
    case Kind::custom:
      return custom_ ? custom_(entry) : std::string();
    case Kind::normal:
      return "[" + entry.component + "][" + std::string(level) + "] " + entry.message;
    case Kind::full:
      return "[" + seconds(entry.timestamp) + "][" + entry.component + "][" + std::string(level) + "] " +
             entry.message;
    case Kind::fullCollapseMultilines:
      return "[" + seconds(entry.timestamp) + "][" + entry.component + "][" + std::string(level) + "] " +
             collapseLines(entry.message);
    case Kind::humanReadableTime:
      return timeOfDay(entry.timestamp) + ": [" + entry.component + "] [" + std::string(level) + "] " +
             collapseLines(entry.message);
  }
  return std::string();
}

}  // namespace orvanta
