#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "client/logging/AppLogger/log_entry_formatter.h"
#include "client/logging/AppLogger/logger_delegate.h"
#include "client/logging/AppLogger/system_log.h"

namespace orvanta {

// A per-entry output to the system log: each component gets its own handle (subsystem, category = component),
// made when the component first appears. Levels map to system-log types: status, info -> info; fatal ->
// fault; error, warning -> error; debug, trace -> debug.
class OSOutputDelegate final : public LoggerOutputDelegate {
 public:
  OSOutputDelegate(std::string subsystem,
                   LogEntryFormatter logFormatter,
                   std::shared_ptr<SystemLog> systemLog = nullptr);

  const std::string& subsystem() const { return subsystem_; }
  LogEntryFormatter logFormatter() const;
  void setLogFormatter(LogEntryFormatter logFormatter);

  LoggerVerbosity verbosity() const override { return verbosity_.load(std::memory_order_relaxed); }
  void setVerbosity(LoggerVerbosity verbosity) override {
    verbosity_.store(verbosity, std::memory_order_relaxed);
  }
  LoggingCadence cadence() const override { return cadence_.load(std::memory_order_relaxed); }
  void setCadence(LoggingCadence cadence) { cadence_.store(cadence, std::memory_order_relaxed); }

  void callback(const LogEntry& entry) override;

  static SystemLogType systemLogType(LoggerVerbosity verbosity);

 private:
  const std::string subsystem_;
  const std::shared_ptr<SystemLog> systemLog_;
  mutable std::mutex mutex_;
  LogEntryFormatter logFormatter_ = LogEntryFormatter::full();
  std::map<std::string, std::shared_ptr<SystemLogHandle>, std::less<>> loggers_;
  std::atomic<LoggerVerbosity> verbosity_{LoggerVerbosity::debug};
  std::atomic<LoggingCadence> cadence_{LoggingCadence::immediate};
};

}  // namespace orvanta
