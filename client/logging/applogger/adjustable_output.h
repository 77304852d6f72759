#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "client/logging/applogger/log_entry.h"
#include "client/logging/applogger/log_entry_formatter.h"
#include "client/logging/applogger/logger_delegate.h"

namespace orvanta {

// The settings an output lets change while it runs: verbosity, cadence and formatter. The logger reads
// verbosity and cadence from any thread, and the formatter may be swapped while entries are formatted, so
// each is safe to read while another thread changes it. `Output` is the kind of output (per entry or batch).
template <typename Output>
class AdjustableOutput : public Output {
 public:
  LoggerVerbosity verbosity() const override { return verbosity_.load(std::memory_order_relaxed); }
  void setVerbosity(LoggerVerbosity verbosity) override {
    verbosity_.store(verbosity, std::memory_order_relaxed);
  }
  LoggingCadence cadence() const override { return cadence_.load(std::memory_order_relaxed); }
  void setCadence(LoggingCadence cadence) { cadence_.store(cadence, std::memory_order_relaxed); }

  LogEntryFormatter logFormatter() const {
    std::lock_guard lock(formatterMutex_);
    return logFormatter_;
  }
  void setLogFormatter(LogEntryFormatter logFormatter) {
    std::lock_guard lock(formatterMutex_);
    logFormatter_ = std::move(logFormatter);
  }

 protected:
  AdjustableOutput(LogEntryFormatter logFormatter, LoggingCadence cadence)
      : logFormatter_(std::move(logFormatter)), cadence_(cadence) {}

  // The entry in the current format.
  std::string format(const LogEntry& entry) const {
    std::lock_guard lock(formatterMutex_);
    return logFormatter_.format(entry);
  }

 private:
  mutable std::mutex formatterMutex_;
  LogEntryFormatter logFormatter_;
  std::atomic<LoggerVerbosity> verbosity_{LoggerVerbosity::debug};
  std::atomic<LoggingCadence> cadence_;
};

}  // namespace orvanta
