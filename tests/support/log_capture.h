#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "client/logging/applogger/logger_delegate.h"
#include "client/logging/logging.h"

namespace orvanta::test {

// Records every entry of the shared logger while it lives: an immediate output at `trace`, so entries arrive
// shortly after their log call, without waiting for a flush.
class LogCapture final {
 public:
  LogCapture() : output_(std::make_shared<Output>()), name_(nextName()) {
    Logging::shared().logger().addDelegate(name_, output_);
  }

  ~LogCapture() { Logging::shared().logger().addDelegate(name_, nullptr); }

  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const {
    std::lock_guard lock(output_->mutex);
    return output_->entries;
  }

  // Waits until an entry of `component` whose message equals `text` has arrived.
  bool waitFor(std::string_view component,
               std::string_view text,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    return waitUntil(timeout, [&](const LogEntry& entry) {
      return entry.component == component && entry.message == text;
    });
  }

  // Waits until an entry of `component` whose message contains `substring` has arrived.
  bool waitForContaining(std::string_view component,
                         std::string_view substring,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    return waitUntil(timeout, [&](const LogEntry& entry) {
      return entry.component == component && entry.message.find(substring) != std::string::npos;
    });
  }

 private:
  struct Output final : LoggerOutputDelegate {
    LoggerVerbosity verbosity() const override { return LoggerVerbosity::trace; }
    void setVerbosity(LoggerVerbosity) override {}
    LoggingCadence cadence() const override { return LoggingCadence::immediate; }
    void callback(const LogEntry& entry) override {
      {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
      }
      arrived.notify_all();
    }

    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<LogEntry> entries;
  };

  static std::string nextName() {
    static std::atomic<int> counter{0};
    return "LogCapture " + std::to_string(counter.fetch_add(1));
  }

  template <typename Match>
  bool waitUntil(std::chrono::milliseconds timeout, Match match) const {
    std::unique_lock lock(output_->mutex);
    // Each wake-up looks only at entries that arrived since the previous one: a test that logs a great deal
    // must not make every wait rescan everything.
    std::size_t scanned = 0;
    return output_->arrived.wait_for(lock, timeout, [&] {
      for (; scanned < output_->entries.size(); ++scanned) {
        if (match(output_->entries[scanned]))
          return true;
      }
      return false;
    });
  }

  std::shared_ptr<Output> output_;
  std::string name_;
};

}  // namespace orvanta::test
