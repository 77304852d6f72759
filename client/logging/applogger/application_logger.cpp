#include "client/logging/applogger/application_logger.h"

#include <utility>

#include "client/logging/applogger/basic_output_delegate.h"

namespace orvanta {

ApplicationLogger::ApplicationLogger(std::int64_t flushIntervalSeconds,
                                     std::shared_ptr<Scheduler> scheduler,
                                     Now now)
    : scheduler_(scheduler ? std::move(scheduler) : Scheduler::system()),
      now_(std::move(now)),
      loggerDelegates_(std::make_shared<const DelegateMap>()) {
  setFlushInterval(flushIntervalSeconds);
  prepareBlocks();
}

void ApplicationLogger::prepareBlocks() {
  streamAccessQueue_.async([pool = pool_] { pool->prepare(); });
}

ApplicationLogger::~ApplicationLogger() {
  cancelScheduledFlush();
  waitForDeliveries();
}

std::int64_t ApplicationLogger::flushIntervalSeconds() const {
  std::lock_guard lock(flushMutex_);
  return flushIntervalSeconds_;
}

void ApplicationLogger::setFlushInterval(std::int64_t seconds) {
  cancelScheduledFlush();
  std::lock_guard lock(flushMutex_);
  flushIntervalSeconds_ = seconds;
  // A zero or negative interval leaves the automatic flush off; callers then flush themselves.
  if (seconds <= 0)
    return;
  auto task = RepeatingTimer::start(scheduler_, std::chrono::seconds(seconds),
                                    [this] { streamAccessQueue_.async([this] { flush(); }); });
  scheduledFlush_.push_back(std::move(task));
}

void ApplicationLogger::cancelScheduledFlush() {
  std::vector<std::shared_ptr<RepeatingTimer>> handles;
  {
    std::lock_guard lock(flushMutex_);
    handles.swap(scheduledFlush_);
  }
  for (auto& handle : handles)
    handle->cancel();
}

void ApplicationLogger::flush() {
  std::lock_guard lock(bufferMutex_);
  deliverBuffered();
}

void ApplicationLogger::deliverBuffered() {
  // Queued under the buffer's lock: batches taken on two threads reach the outputs in the order taken.
  streamAccessQueue_.async([this, batch = buffer_.take()] { deliverPeriodic(batch); });
}

void ApplicationLogger::addDelegate(const std::string& name, std::shared_ptr<LoggerDelegate> delegate) {
  std::shared_ptr<const DelegateMap> released;
  streamAccessQueue_.sync([&] {
    auto updated = std::make_shared<DelegateMap>(*loggerDelegates_);
    if (delegate)
      (*updated)[name] = std::move(delegate);
    else
      updated->erase(name);
    std::scoped_lock lock(delegatesMutex_, bufferMutex_);
    released = std::exchange(loggerDelegates_, std::move(updated));
  });
  std::lock_guard lock(bufferMutex_);
  shutDown_ = false;
}

void ApplicationLogger::addCallbackDelegate(const std::string& name,
                                            LoggerVerbosity verbosity,
                                            std::function<void(const LogEntry&)> callback) {
  addDelegate(name, std::make_shared<BasicOutputDelegate>(verbosity, std::move(callback)));
}

void ApplicationLogger::shutdown() {
  std::shared_ptr<const DelegateMap> released;
  streamAccessQueue_.sync([&] {
    std::scoped_lock lock(delegatesMutex_, bufferMutex_);
    released = std::exchange(loggerDelegates_, std::make_shared<const DelegateMap>());
  });
  {
    std::lock_guard lock(bufferMutex_);
    shutDown_ = true;
  }
  cancelScheduledFlush();
}

std::shared_ptr<const ApplicationLogger::DelegateMap> ApplicationLogger::delegatesSnapshot() const {
  std::lock_guard lock(delegatesMutex_);
  return loggerDelegates_;
}

bool ApplicationLogger::isEnabled(LoggerVerbosity verbosity) const {
  auto delegates = delegatesSnapshot();
  for (const auto& [name, delegate] : *delegates) {
    if (delegate && admits(delegate->verbosity(), verbosity))
      return true;
  }
  return false;
}

void ApplicationLogger::log(std::string_view component, LoggerVerbosity verbosity, std::string message) {
  const LogTimestamp timestamp = now_ ? now_() : LogTimestamp(std::chrono::system_clock::now());
  // Usually empty: the outputs that take entries as they come are rare, and only they need an entry object.
  std::vector<std::shared_ptr<LoggerDelegate>> immediate;
  {
    std::lock_guard lock(bufferMutex_);
    if (shutDown_)
      return;
    for (const auto& [name, delegate] : *loggerDelegates_) {
      if (delegate && delegate->cadence() == LoggingCadence::immediate &&
          admits(delegate->verbosity(), verbosity))
        immediate.push_back(delegate);
    }
    buffer_.append(timestamp, component, verbosity, message);
    // A full block goes to the outputs at once rather than at the end of the interval: the output queue
    // formats and writes it while the callers fill the next, and its block comes back for reuse.
    if (buffer_.filledABlock())
      deliverBuffered();
  }
  if (pool_->takeRefillRequest())
    prepareBlocks();
  if (immediate.empty())
    return;
  LogEntry entry{timestamp, std::string(component), verbosity, std::move(message)};
  for (auto& delegate : immediate) {
    streamAccessQueue_.async([delegate = std::move(delegate), entry] { deliverOne(*delegate, entry); });
  }
}

void ApplicationLogger::deliverOne(LoggerDelegate& delegate, const LogEntry& entry) {
  if (auto* output = dynamic_cast<LoggerOutputDelegate*>(&delegate)) {
    output->callback(entry);
  } else if (auto* batch = dynamic_cast<LoggerBatchOutputDelegate*>(&delegate)) {
    batch->batchCallback(std::vector<LogEntry>{entry});
  }
}

void ApplicationLogger::deliverPeriodic(const std::shared_ptr<const LogRecordBatch>& batch) {
  // Held for the whole pass: an output may replace outputs from inside its callback.
  auto delegates = delegatesSnapshot();
  for (const auto& [name, delegate] : *delegates) {
    if (!delegate || delegate->cadence() != LoggingCadence::periodic)
      continue;
    const LoggerVerbosity level = delegate->verbosity();
    if (auto* output = dynamic_cast<LoggerOutputDelegate*>(delegate.get())) {
      batch->forEach([&](const LogRecordView& record) {
        if (admits(level, record.verbosity))
          output->callback(record.toEntry());
      });
    } else if (auto* output = dynamic_cast<LoggerBatchOutputDelegate*>(delegate.get())) {
      output->batchRecords(batch, level);
    }
  }
}

void ApplicationLogger::waitForDeliveries() {
  streamAccessQueue_.sync([] {});
}

}  // namespace orvanta
