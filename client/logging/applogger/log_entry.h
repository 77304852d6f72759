#pragma once

#include <chrono>
#include <string>

#include "client/logging/applogger/logger_verbosity.h"

namespace orvanta {

// Wall-clock time in double seconds since 1970, the resolution of the system clock kept.
using LogTimestamp = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// One log record: when the log call was made, by which component (empty when the caller gave none), at which
// level, and the text, which may hold line feeds.
struct LogEntry {
  LogTimestamp timestamp;
  std::string component;
  LoggerVerbosity verbosity = LoggerVerbosity::info;
  std::string message;

  bool operator==(const LogEntry&) const = default;
};

}  // namespace orvanta
