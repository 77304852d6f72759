#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "client/logging/applogger/adjustable_output.h"
#include "client/logging/applogger/log_entry_formatter.h"
#include "client/logging/applogger/logger_delegate.h"
#include "client/logging/applogger/system_log.h"

namespace orvanta {

// A per-entry output to the system log: each component gets its own handle (subsystem, category = component),
// made when the component first appears. Levels map to system-log types: status, info -> info; fatal ->
// fault; error, warning -> error; debug, trace -> debug.
class OSOutputDelegate final : public AdjustableOutput<LoggerOutputDelegate> {
 public:
  OSOutputDelegate(std::string subsystem,
                   LogEntryFormatter logFormatter,
                   std::shared_ptr<SystemLog> systemLog = nullptr);

  const std::string& subsystem() const { return subsystem_; }

  void callback(const LogEntry& entry) override;

  static SystemLogType systemLogType(LoggerVerbosity verbosity);

 private:
  const std::string subsystem_;
  const std::shared_ptr<SystemLog> systemLog_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SystemLogHandle>, std::less<>> loggers_;  // guarded by mutex_
};

}  // namespace orvanta
