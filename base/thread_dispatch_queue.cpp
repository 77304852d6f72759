#include "base/thread_dispatch_queue.h"

#include <pthread.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "base/log/log.h"

namespace orvanta {
namespace {

constexpr std::string_view kThreadDispatchQueueComponent = "ThreadDispatchQueue";

// Longest delay asyncAfter accepts; longer (or infinite) delays are clamped to it.
constexpr double kMaximumDelaySeconds = 10.0 * 365 * 24 * 60 * 60;

// Linux limits thread names to 15 characters plus the terminator.
constexpr std::size_t kMaximumThreadNameLength = 15;

// Through the platform log sink: the program connects it to its logger, and base sits below the logger.
void logWarning(const std::string& message) {
  platform::log(platform::LogLevel::warning, kThreadDispatchQueueComponent, message);
}

// Runs one task and keeps an exception from ending the thread: it is logged with the queue's label. False when
// the task threw.
bool runCatching(const std::string& label, const std::function<void()>& task) {
  try {
    task();
    return true;
  } catch (const std::exception& error) {
    platform::log(platform::LogLevel::error, kThreadDispatchQueueComponent,
                  fmt::format("A task on thread '{}' threw: {}; the queue goes on.", label, error.what()));
  } catch (...) {
    platform::log(platform::LogLevel::error, kThreadDispatchQueueComponent,
                  fmt::format("A task on thread '{}' threw something that is not a std::exception; the queue "
                              "goes on.",
                              label));
  }
  return false;
}

const char* text(bool value) {
  return value ? "true" : "false";
}

}  // namespace

struct ThreadDispatchQueue::State {
  struct SyncSlot {
    bool started = false;             // guarded by lock
    bool done = false;                // guarded by lock
    bool completed = false;           // guarded by lock: the task returned without throwing
    std::condition_variable changed;  // its one waiter waits here, so a finished task wakes only its caller
  };

  struct Item {
    Task run;
    std::shared_ptr<SyncSlot> slot;  // set for sync tasks
  };

  explicit State(std::string label) : label(std::move(label)) {}

  // False when the queue is cancelled; the task is then dropped (destroyed outside the lock).
  bool enqueue(Task task, std::shared_ptr<SyncSlot> slot = nullptr) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (cancelled)
        return false;
      tasks.push_back(Item{std::move(task), std::move(slot)});
    }
    wake.notify_one();
    return true;
  }

  void cancel() {
    {
      std::lock_guard<std::mutex> guard(lock);
      markCancelled();
    }
    wake.notify_all();
  }

  // With lock held: from now on nothing more runs, so every sync waiter whose task has not started is
  // released.
  void markCancelled() {
    cancelled = true;
    for (Item& item : tasks) {
      if (item.slot)
        item.slot->changed.notify_all();
    }
  }

  void threadMain() {
    {
      std::lock_guard<std::mutex> guard(lock);
      executing = true;
    }
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      wake.wait(guard, [this] { return cancelled || !tasks.empty(); });
      if (cancelled)
        break;
      Item item = std::move(tasks.front());
      tasks.pop_front();
      if (item.slot)
        item.slot->started = true;
      guard.unlock();
      runCatching(label, item.run);
      item = Item{};
      guard.lock();
    }
    std::deque<Item> dropped;
    dropped.swap(tasks);
    guard.unlock();
    // Tasks that never ran are released here, outside the lock.
    dropped.clear();
    guard.lock();
    executing = false;
    finished = true;
    guard.unlock();
    changed.notify_all();
  }

  const std::string label;
  std::mutex lock;
  std::condition_variable wake;     // the worker waits for tasks or cancellation
  std::condition_variable changed;  // stop() waits here for the worker to finish
  std::deque<Item> tasks;           // guarded by lock
  bool cancelled = false;           // guarded by lock
  bool executing = false;           // guarded by lock
  bool finished = false;            // guarded by lock
  std::thread thread;               // touched only by the queue object, never by the worker
};

namespace {
thread_local const void* currentQueueState = nullptr;
}  // namespace

ThreadDispatchQueue::ThreadDispatchQueue(std::string label)
    : ThreadDispatchQueue(std::move(label), Options{}) {}

ThreadDispatchQueue::ThreadDispatchQueue(std::string label, Options options)
    : label_(std::move(label)), options_(std::move(options)), state_(std::make_shared<State>(label_)) {
  if (!options_.scheduler)
    options_.scheduler = Scheduler::system();
  state_->thread = std::thread([state = state_] {
    currentQueueState = state.get();
    std::string name = state->label.substr(0, kMaximumThreadNameLength);
    pthread_setname_np(pthread_self(), name.c_str());
    state->threadMain();
    currentQueueState = nullptr;
  });
}

ThreadDispatchQueue::~ThreadDispatchQueue() {
  if (isCurrent()) {
    // Released by a task of this queue: the worker cannot join itself. It ends after that task returns and
    // keeps the shared state alive until then.
    state_->cancel();
    state_->thread.detach();
    return;
  }
  stop();
  bool finished;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    finished = state_->finished;
  }
  if (finished)
    state_->thread.join();
  else
    state_->thread.detach();
}

void ThreadDispatchQueue::async(Task task) {
  state_->enqueue(std::move(task));
}

TimerHandle ThreadDispatchQueue::asyncAfter(double delaySeconds, Task task) {
  double delay = delaySeconds;
  if (std::isnan(delay)) {
    logWarning(fmt::format(
        "asyncAfter on thread '{}': the delay is not a number; running the task without delay", label_));
    delay = 0;
  } else if (delay > kMaximumDelaySeconds) {
    logWarning(fmt::format("asyncAfter on thread '{}': the delay of {}s is too long; clamped to {}s", label_,
                           delay, kMaximumDelaySeconds));
    delay = kMaximumDelaySeconds;
  } else if (delay < 0) {
    delay = 0;
  }
  std::weak_ptr<State> weak = state_;
  auto duration = std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(delay));
  auto pending = std::make_shared<PendingTask>(std::move(task));
  options_.scheduler->schedule(duration, [weak, pending] {
    auto state = weak.lock();
    if (state && pending->waiting())
      state->enqueue([pending] { pending->runIfWaiting(); });
  });
  return TimerHandle(std::move(pending));
}

bool ThreadDispatchQueue::runSync(Task task) {
  State& state = *state_;
  if (isCurrent()) {
    {
      std::lock_guard<std::mutex> guard(state.lock);
      if (state.cancelled)
        return false;
    }
    return runCatching(label_, task);
  }
  auto slot = std::make_shared<State::SyncSlot>();
  bool queued = state.enqueue(
      [&state, &task, slot] {
        const bool completed = runCatching(state.label, task);
        std::lock_guard<std::mutex> guard(state.lock);
        slot->done = true;
        slot->completed = completed;
        // Notified under the lock: once the waiter sees `done` it may return and release the slot.
        slot->changed.notify_one();
      },
      slot);
  if (!queued)
    return false;
  std::unique_lock<std::mutex> guard(state.lock);
  // Once the queue is cancelled, a task that has not started never will: stop waiting for it.
  slot->changed.wait(guard, [&] { return slot->done || (state.cancelled && !slot->started); });
  return slot->completed;
}

void ThreadDispatchQueue::stop() {
  State& state = *state_;
  if (isCurrent()) {
    // The worker cannot finish while its own task waits, so waiting here would only run out the time.
    state.cancel();
    return;
  }
  std::unique_lock<std::mutex> guard(state.lock);
  if (state.cancelled)
    return;
  state.markCancelled();
  state.wake.notify_all();
  if (state.changed.wait_for(guard, options_.cancelTimeout, [&] { return state.finished; }))
    return;
  const std::size_t queued = state.tasks.size();
  const bool executing = state.executing;
  const bool finished = state.finished;
  guard.unlock();
  const double seconds = std::chrono::duration<double>(options_.cancelTimeout).count();
  logWarning(
      fmt::format("thread '{}' did not cancel within {}s (queued tasks: {}.", label_, seconds, queued));
  logWarning(fmt::format("thread '{}' state: isExecuting={} isFinished={} isCancelled={}", label_,
                         text(executing), text(finished), text(true)));
}

bool ThreadDispatchQueue::isCurrent() const {
  return currentQueueState == state_.get();
}

Executor ThreadDispatchQueue::executor() const {
  std::weak_ptr<State> weak = state_;
  return [weak](std::function<void()> task) {
    if (auto state = weak.lock())
      state->enqueue(std::move(task));
  };
}

}  // namespace orvanta
