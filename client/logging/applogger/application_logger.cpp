#include "client/logging/applogger/application_logger.h"

#include <utility>

#include "client/logging/applogger/basic_output_delegate.h"

namespace orvanta {

ApplicationLogger::ApplicationLogger(std::int64_t flushIntervalSeconds,
                                     std::shared_ptr<Scheduler> scheduler,
                                     Now now)
    : scheduler_(scheduler ? std::move(scheduler) : Scheduler::system()),
      now_(now ? std::move(now) : Now([] { return LogTimestamp(std::chrono::system_clock::now()); })),
      loggerDelegates_(std::make_shared<const DelegateMap>()) {
  setFlushInterval(flushIntervalSeconds);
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
  std::vector<LogEntry> taken;
  {
    std::lock_guard lock(bufferMutex_);
    taken.swap(buffer_);
  }
  streamAccessQueue_.async(
      [this, entries = std::move(taken)]() mutable { deliverPeriodic(std::move(entries)); });
}

void ApplicationLogger::addDelegate(const std::string& name, std::shared_ptr<LoggerDelegate> delegate) {
  std::shared_ptr<const DelegateMap> released;
  streamAccessQueue_.sync([&] {
    auto updated = std::make_shared<DelegateMap>(*loggerDelegates_);
    if (delegate)
      (*updated)[name] = std::move(delegate);
    else
      updated->erase(name);
    std::lock_guard lock(delegatesMutex_);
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
    std::lock_guard lock(delegatesMutex_);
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
  LogEntry entry{now_(), std::string(component), verbosity, std::move(message)};
  auto delegates = delegatesSnapshot();

  // Collected before the entry moves into the buffer, so the common case (no immediate output) copies
  // nothing.
  std::vector<std::shared_ptr<LoggerDelegate>> immediate;
  for (const auto& [name, delegate] : *delegates) {
    if (delegate && delegate->cadence() == LoggingCadence::immediate &&
        admits(delegate->verbosity(), verbosity))
      immediate.push_back(delegate);
  }

  if (immediate.empty()) {
    std::lock_guard lock(bufferMutex_);
    if (!shutDown_)
      buffer_.push_back(std::move(entry));
    return;
  }
  {
    std::lock_guard lock(bufferMutex_);
    if (shutDown_)
      return;
    buffer_.push_back(entry);
  }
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

void ApplicationLogger::deliverPeriodic(std::vector<LogEntry> entries) {
  // Held for the whole pass: an output may replace outputs from inside its callback.
  auto delegates = delegatesSnapshot();
  // When the last periodic output is a batch output, it takes the entries themselves instead of copies.
  const LoggerDelegate* lastPeriodic = nullptr;
  for (const auto& [name, delegate] : *delegates) {
    if (delegate && delegate->cadence() == LoggingCadence::periodic)
      lastPeriodic = delegate.get();
  }
  for (const auto& [name, delegate] : *delegates) {
    if (!delegate || delegate->cadence() != LoggingCadence::periodic)
      continue;
    if (auto* output = dynamic_cast<LoggerOutputDelegate*>(delegate.get())) {
      for (const LogEntry& entry : entries) {
        if (admits(output->verbosity(), entry.verbosity))
          output->callback(entry);
      }
    } else if (auto* batch = dynamic_cast<LoggerBatchOutputDelegate*>(delegate.get())) {
      LoggerVerbosity level = batch->verbosity();
      if (batch == lastPeriodic) {
        std::erase_if(entries, [level](const LogEntry& entry) { return !admits(level, entry.verbosity); });
        batch->batchCallback(std::move(entries));
        entries.clear();
        continue;
      }
      std::vector<LogEntry> admitted;
      for (const LogEntry& entry : entries) {
        if (admits(level, entry.verbosity))
          admitted.push_back(entry);
      }
      batch->batchCallback(std::move(admitted));
    }
  }
}

void ApplicationLogger::waitForDeliveries() {
  streamAccessQueue_.sync([] {});
}

}  // namespace orvanta
