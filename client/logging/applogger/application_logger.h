#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/repeating_timer.h"
#include "base/scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "client/logging/applogger/log_entry.h"
#include "client/logging/applogger/log_record_batch.h"
#include "client/logging/applogger/logger_delegate.h"
#include "client/logging/applogger/logger_verbosity.h"

namespace orvanta {

// The logger every component logs through. Each entry is stamped and kept in a buffer; immediate outputs get
// each admitted entry as it is logged, periodic outputs get the admitted entries of a whole interval at each
// flush. A repeating timer flushes every `flushIntervalSeconds`; a burst that fills a block of the buffer
// (megabytes of entries) is flushed at once.
//
// Threads: `log` and the level operations may be called from any thread and wait only for the buffer's lock
// ("AppLogger Data Buffer"), under which `log` also asks the outputs for their level and cadence (so those
// must not log). Every delivery to an output runs on the output queue ("AppLogger Output
// Stream"), one at a time. `addDelegate`, `addCallbackDelegate` and `shutdown` wait for the output queue;
// `log` and `flush` may be called from inside an output.
class ApplicationLogger final {
 public:
  using Clock = std::chrono::system_clock;
  using Now = std::function<LogTimestamp()>;

  explicit ApplicationLogger(std::int64_t flushIntervalSeconds = 5,
                             std::shared_ptr<Scheduler> scheduler = nullptr,
                             Now now = nullptr);
  // Stops the timer and lets queued deliveries finish.
  ~ApplicationLogger();

  ApplicationLogger(const ApplicationLogger&) = delete;
  ApplicationLogger& operator=(const ApplicationLogger&) = delete;

  std::int64_t flushIntervalSeconds() const;

  // Replaces the repeating flush: the next automatic flush comes one full new interval after the call. Zero
  // or less leaves the automatic flush off.
  void setFlushInterval(std::int64_t seconds);
  void cancelScheduledFlush();

  // Hands the buffered entries to the periodic outputs; delivery is asynchronous.
  void flush();

  // Registers an output under a name, replacing (and releasing) any output of that name. An empty output
  // removes the name.
  void addDelegate(const std::string& name, std::shared_ptr<LoggerDelegate> delegate);
  void addCallbackDelegate(const std::string& name,
                           LoggerVerbosity verbosity,
                           std::function<void(const LogEntry&)> callback);
  // Removes every output, after the deliveries already queued, then cancels the repeating flush. It does not
  // flush. Entries logged afterwards are dropped until an output is registered again.
  void shutdown();

  void log(std::string_view component, LoggerVerbosity verbosity, std::string message);

  // Whether an entry of this level would reach any registered output now. Callers whose message is costly to
  // build ask first; the answer may change at any time, so it is only a hint.
  bool isEnabled(LoggerVerbosity verbosity) const;
  void log(LoggerVerbosity verbosity, std::string message) { log({}, verbosity, std::move(message)); }

  void status(std::string message) { log({}, LoggerVerbosity::status, std::move(message)); }
  void fatal(std::string message) { log({}, LoggerVerbosity::fatal, std::move(message)); }
  void error(std::string message) { log({}, LoggerVerbosity::error, std::move(message)); }
  void warning(std::string message) { log({}, LoggerVerbosity::warning, std::move(message)); }
  void info(std::string message) { log({}, LoggerVerbosity::info, std::move(message)); }
  void debug(std::string message) { log({}, LoggerVerbosity::debug, std::move(message)); }
  void trace(std::string message) { log({}, LoggerVerbosity::trace, std::move(message)); }

  void status(std::string_view component, std::string message) {
    log(component, LoggerVerbosity::status, std::move(message));
  }
  void fatal(std::string_view component, std::string message) {
    log(component, LoggerVerbosity::fatal, std::move(message));
  }
  void error(std::string_view component, std::string message) {
    log(component, LoggerVerbosity::error, std::move(message));
  }
  void warning(std::string_view component, std::string message) {
    log(component, LoggerVerbosity::warning, std::move(message));
  }
  void info(std::string_view component, std::string message) {
    log(component, LoggerVerbosity::info, std::move(message));
  }
  void debug(std::string_view component, std::string message) {
    log(component, LoggerVerbosity::debug, std::move(message));
  }
  void trace(std::string_view component, std::string message) {
    log(component, LoggerVerbosity::trace, std::move(message));
  }

  // Waits until every delivery queued on the output queue before the call has run. For shutdown paths and
  // tests; work an output moves to a queue of its own is not waited for.
  void waitForDeliveries();

 private:
  using DelegateMap = std::map<std::string, std::shared_ptr<LoggerDelegate>, std::less<>>;

  std::shared_ptr<const DelegateMap> delegatesSnapshot() const;
  // Has the output queue map the record blocks that callers will write into next, so that a burst of log
  // calls does not pay for fresh pages on the callers' threads.
  void prepareBlocks();
  // Hands the buffered records to the periodic outputs; the caller holds the buffer's lock.
  void deliverBuffered();
  void deliverPeriodic(const std::shared_ptr<const LogRecordBatch>& batch);
  static void deliverOne(LoggerDelegate& delegate, const LogEntry& entry);

  const std::shared_ptr<Scheduler> scheduler_;
  const Now now_;

  // Written on the output queue only, under both locks; read under either (`log` reads it under the buffer's
  // lock, so a log call takes one lock and no reference).
  mutable std::mutex delegatesMutex_;
  std::shared_ptr<const DelegateMap> loggerDelegates_;

  // "AppLogger Data Buffer": only ever entered synchronously, for a moment, so a lock serves it. The records
  // are packed into reused blocks rather than kept as an entry with two strings each; the output queue keeps
  // blocks ready.
  std::mutex bufferMutex_;
  std::shared_ptr<LogBlockPool> pool_ = std::make_shared<LogBlockPool>();
  LogRecordWriter buffer_{pool_};
  bool shutDown_ = false;

  mutable std::mutex flushMutex_;
  std::int64_t flushIntervalSeconds_ = 5;
  std::vector<std::shared_ptr<RepeatingTimer>> scheduledFlush_;

  // Declared last: destroyed first, while the state above (the buffer a delivery may log into) still exists.
  ThreadDispatchQueue streamAccessQueue_{"AppLogger Output Stream"};
};

}  // namespace orvanta
