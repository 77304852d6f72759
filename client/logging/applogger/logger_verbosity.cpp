#include "client/logging/applogger/logger_verbosity.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace orvanta {

std::optional<LoggerVerbosity> loggerVerbosityFromValue(int value) {
  for (LoggerVerbosity verbosity : kAllLoggerVerbosities) {
    if (orvanta::value(verbosity) == value)
      return verbosity;
  }
  return std::nullopt;
}

std::string_view letter(LoggerVerbosity verbosity) {
  switch (verbosity) {
    case LoggerVerbosity::status:
      return "S";
    case LoggerVerbosity::fatal:
      return "F";
    case LoggerVerbosity::error:
      return "E";
    case LoggerVerbosity::warning:
      return "W";
    case LoggerVerbosity::info:
      return "I";
    case LoggerVerbosity::debug:
      return "D";
    case LoggerVerbosity::trace:
      return "T";
  }
  return "?";
}

std::optional<LoggerVerbosity> parseLogVerbosity(std::string_view name) {
  // Only blanks and tabs are trimmed: a name followed by a line break is not a level name.
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!name.empty() && isSpace(name.front()))
    name.remove_prefix(1);
  while (!name.empty() && isSpace(name.back()))
    name.remove_suffix(1);
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  if (lower == "fatal")
    return LoggerVerbosity::fatal;
  if (lower == "error")
    return LoggerVerbosity::error;
  if (lower == "warning" || lower == "warn")
    return LoggerVerbosity::warning;
  if (lower == "info" || lower == "information")
    return LoggerVerbosity::info;
  if (lower == "debug")
    return LoggerVerbosity::debug;
  if (lower == "trace")
    return LoggerVerbosity::trace;
  return std::nullopt;
}

}  // namespace orvanta
