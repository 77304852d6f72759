#pragma once

#include <atomic>
#include <functional>

#include "client/logging/applogger/logger_delegate.h"

namespace orvanta {

// The callback output: an immediate per-entry output that hands each admitted entry to an operation, on the
// logger's output queue.
class BasicOutputDelegate final : public LoggerOutputDelegate {
 public:
  using Callback = std::function<void(const LogEntry&)>;

  BasicOutputDelegate(LoggerVerbosity verbosity, Callback callback);

  LoggerVerbosity verbosity() const override { return verbosity_.load(std::memory_order_relaxed); }
  void setVerbosity(LoggerVerbosity verbosity) override {
    verbosity_.store(verbosity, std::memory_order_relaxed);
  }
  LoggingCadence cadence() const override { return LoggingCadence::immediate; }
  void callback(const LogEntry& entry) override;

 private:
  std::atomic<LoggerVerbosity> verbosity_;
  const Callback callback_;
};

}  // namespace orvanta
