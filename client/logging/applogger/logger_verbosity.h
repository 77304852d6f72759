#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvanta {

// The seven log levels. The numeric value orders them for filtering: an output admits an entry whose value is
// at most its own, so `status` passes every output and `trace` only the most verbose ones.
enum class LoggerVerbosity : int {
  status = 0,
  fatal = 1,
  error = 5,
  warning = 10,
  info = 20,
  debug = 50,
  trace = 100,
};

inline constexpr std::array<LoggerVerbosity, 7> kAllLoggerVerbosities = {
    LoggerVerbosity::status, LoggerVerbosity::fatal, LoggerVerbosity::error, LoggerVerbosity::warning,
    LoggerVerbosity::info,   LoggerVerbosity::debug, LoggerVerbosity::trace,
};

constexpr int value(LoggerVerbosity verbosity) {
  return static_cast<int>(verbosity);
}

// Exactly the seven values of the levels give a level; every other number gives none.
std::optional<LoggerVerbosity> loggerVerbosityFromValue(int value);

// The one-letter tag of a level: "S", "F", "E", "W", "I", "D" or "T".
std::string_view letter(LoggerVerbosity verbosity);

// Whether an output set to `outputLevel` takes an entry logged at `entryLevel`.
constexpr bool admits(LoggerVerbosity outputLevel, LoggerVerbosity entryLevel) {
  return value(entryLevel) <= value(outputLevel);
}

// Reads a level name as given on the command line: "Fatal", "Error", "Warning" or "Warn", "Info" or
// "Information", "Debug", "Trace", ignoring case and surrounding white space. Anything else gives none.
std::optional<LoggerVerbosity> parseLogVerbosity(std::string_view name);

}  // namespace orvanta
