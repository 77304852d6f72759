#include "client/logging/applogger/log_entry_formatter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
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

namespace {

// Writes `value` as exactly `digits` decimal digits.
void writeDigits(char* out, int value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

void appendTimeOfDay(std::string& out, LogTimestamp timestamp) {
  double total = timestamp.time_since_epoch().count();
  double whole = std::floor(total);
  auto milliseconds = static_cast<int>(std::floor((total - whole) * 1000.0));
  if (milliseconds > 999)
    milliseconds = 999;
  std::time_t time = static_cast<std::time_t>(whole);
  // Consecutive entries mostly fall in the same second: its "HH:MM:SS." is converted (the time zone is the
  // expensive part) and written once, and only the milliseconds are written for each entry.
  thread_local std::time_t cachedSecond = -1;
  thread_local char text[12];
  if (time != cachedSecond) {
    std::tm local{};
    localtime_r(&time, &local);
    writeDigits(text, local.tm_hour, 2);
    text[2] = ':';
    writeDigits(text + 3, local.tm_min, 2);
    text[5] = ':';
    writeDigits(text + 6, local.tm_sec, 2);
    text[8] = '.';
    cachedSecond = time;
  }
  writeDigits(text + 9, milliseconds, 3);
  out.append(text, sizeof(text));
}

// Appends the message with every line feed replaced by one blank.
void appendCollapsed(std::string& out, std::string_view message) {
  const size_t start = out.size();
  out += message;
  char* at = out.data() + start;
  char* const end = out.data() + out.size();
  while ((at = static_cast<char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr)
    *at++ = ' ';
}

}  // namespace

std::string LogEntryFormatter::timeOfDay(LogTimestamp timestamp) {
  std::string text;
  appendTimeOfDay(text, timestamp);
  return text;
}

std::string LogEntryFormatter::collapseLines(std::string message) {
  for (char& c : message) {
    if (c == '\n')
      c = ' ';
  }
  return message;
}

std::string LogEntryFormatter::format(const LogEntry& entry) const {
  if (kind_ == Kind::custom)
    return custom_ ? custom_(entry) : std::string();
  std::string text;
  formatTo(entry, text);
  return text;
}

void LogEntryFormatter::formatTo(const LogEntry& entry, std::string& out) const {
  if (kind_ == Kind::custom) {
    if (custom_)
      out += custom_(entry);
    return;
  }
  formatRecord(entry, out);
}

void LogEntryFormatter::formatTo(const LogRecordView& record, std::string& out) const {
  if (kind_ == Kind::custom) {
    if (custom_)
      out += custom_(record.toEntry());
    return;
  }
  formatRecord(record, out);
}

template <typename Record>
void LogEntryFormatter::formatRecord(const Record& entry, std::string& out) const {
  std::string_view level = letter(entry.verbosity);
  switch (kind_) {
    case Kind::custom:
      return;
    case Kind::normal:
      out += '[';
      out += entry.component;
      out += "][";
      out += level;
      out += "] ";
      out += entry.message;
      return;
    case Kind::full:
    case Kind::fullCollapseMultilines:
      out += '[';
      out += seconds(entry.timestamp);
      out += "][";
      out += entry.component;
      out += "][";
      out += level;
      out += "] ";
      if (kind_ == Kind::full)
        out += entry.message;
      else
        appendCollapsed(out, entry.message);
      return;
    case Kind::humanReadableTime:
      appendTimeOfDay(out, entry.timestamp);
      out += ": [";
      out += entry.component;
      out += "] [";
      out += level;
      out += "] ";
      appendCollapsed(out, entry.message);
      return;
  }
}

}  // namespace orvanta
