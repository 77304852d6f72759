#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// What `Scheduler::schedule` and `ThreadDispatchQueue::asyncAfter` give back: a handle that cancels the
// delayed task while it has not started.
//
//   TimerHandle timer = queue.asyncAfter(30, [] { ... });
//   if (timer.cancel()) { ... }   // true: the task will never run, and it was released here
//
// Keeping the handle is optional: dropping it does not cancel. Copies cancel the same task.
namespace orvanta {

// A delayed task shared between whoever runs it and its handle: the first to take it decides whether it runs.
class PendingTask final {
 public:
  explicit PendingTask(std::function<void()> task) : task_(std::move(task)) {}

  // The task, once; empty afterwards (taken to run, or cancelled).
  std::function<void()> take() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(task_, nullptr);
  }

  bool waiting() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<bool>(task_);
  }

  // Runs the task if nobody took it yet.
  void runIfWaiting() {
    if (auto task = take())
      task();
  }

 private:
  mutable std::mutex lock_;
  std::function<void()> task_;  // guarded by lock_
};

class TimerHandle final {
 public:
  // A handle that cancels nothing.
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<PendingTask> pending) : pending_(std::move(pending)) {}

  // Keeps the task from running if it has not started yet, and releases it (and what it holds) at once. True
  // when this call stopped it; false when the task already started or ran, was cancelled before, or the handle
  // is empty. Safe from any thread, also from inside the task itself.
  bool cancel() {
    if (!pending_)
      return false;
    std::function<void()> task = pending_->take();
    return static_cast<bool>(task);
  }

  // True while the task waits to run.
  bool isPending() const { return pending_ && pending_->waiting(); }

 private:
  std::shared_ptr<PendingTask> pending_;
};

}  // namespace orvanta
