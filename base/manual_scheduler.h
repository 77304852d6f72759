#pragma once

#include <cstddef>
#include <mutex>
#include <utility>

#include "base/scheduler.h"
#include "base/task_timeline.h"

// A Scheduler whose time moves only when a test says so. Tasks run on the thread that calls advance(), in
// deadline order (ties in scheduling order); tasks they schedule that fall due within the same advance run
// too.
//
//   auto scheduler = std::make_shared<ManualScheduler>();
//   ThreadDispatchQueue queue("Test Thread", {.scheduler = scheduler});
//   queue.asyncAfter(0.5, task);
//   scheduler->advance(std::chrono::milliseconds(499));   // nothing yet
//   scheduler->advance(std::chrono::milliseconds(1));     // task handed to the queue
namespace orvanta {

class ManualScheduler final : public Scheduler {
 public:
  Clock::time_point now() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return now_;
  }

  void advance(Duration step) {
    Clock::time_point target;
    {
      std::lock_guard<std::mutex> guard(lock_);
      target = now_ + step;
    }
    for (;;) {
      Task task;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (tasks_.empty() || tasks_.firstDeadline() > target) {
          now_ = target;
          return;
        }
        if (tasks_.firstDeadline() > now_)
          now_ = tasks_.firstDeadline();
        task = tasks_.takeFirst();
      }
      task();
    }
  }

  // Runs what is due now without moving time.
  void runDue() { advance(Duration::zero()); }

  // Tasks waiting for their deadline; a cancelled task counts until its deadline (it is released at once but
  // its place stays).
  std::size_t pendingCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return tasks_.size();
  }

 private:
  void post(Duration delay, Task task) override {
    std::lock_guard<std::mutex> guard(lock_);
    const Clock::time_point deadline = delay <= Duration::zero() ? now_ : now_ + delay;
    tasks_.add(deadline, std::move(task));
  }

  mutable std::mutex lock_;
  Clock::time_point now_{};
  TaskTimeline tasks_;
};

}  // namespace orvanta
