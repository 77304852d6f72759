#include "client/logging/applogger/os_output_delegate.h"

namespace orvanta {

OSOutputDelegate::OSOutputDelegate(std::string subsystem,
                                   LogEntryFormatter logFormatter,
                                   std::shared_ptr<SystemLog> systemLog)
    : AdjustableOutput(std::move(logFormatter), LoggingCadence::immediate),
      subsystem_(std::move(subsystem)),
      systemLog_(systemLog ? std::move(systemLog) : SystemLog::platform()) {}

SystemLogType OSOutputDelegate::systemLogType(LoggerVerbosity verbosity) {
  switch (verbosity) {
    case LoggerVerbosity::status:
    case LoggerVerbosity::info:
      return SystemLogType::info;
    case LoggerVerbosity::fatal:
      return SystemLogType::fault;
    case LoggerVerbosity::error:
    case LoggerVerbosity::warning:
      return SystemLogType::error;
    case LoggerVerbosity::debug:
    case LoggerVerbosity::trace:
      return SystemLogType::debug;
  }
  return SystemLogType::error;
}

void OSOutputDelegate::callback(const LogEntry& entry) {
  std::shared_ptr<SystemLogHandle> handle;
  const std::string text = format(entry);
  {
    std::lock_guard lock(mutex_);
    auto found = loggers_.find(entry.component);
    if (found == loggers_.end())
      found = loggers_.emplace(entry.component, systemLog_->handle(subsystem_, entry.component)).first;
    handle = found->second;
  }
  handle->write(systemLogType(entry.verbosity), text);
}

}  // namespace orvanta
