#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "client/framework/scheduler.h"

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

  void schedule(Duration delay, Task task) override {
    std::lock_guard<std::mutex> guard(lock_);
    const Clock::time_point deadline = delay <= Duration::zero() ? now_ : now_ + delay;
    tasks_.emplace(Key{deadline, next_++}, std::move(task));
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
        auto first = tasks_.begin();
        if (first == tasks_.end() || first->first.deadline > target) {
          now_ = target;
          return;
        }
        if (first->first.deadline > now_)
          now_ = first->first.deadline;
        task = std::move(first->second);
        tasks_.erase(first);
      }
      task();
    }
  }

  // Runs what is due now without moving time.
  void runDue() { advance(Duration::zero()); }

  std::size_t pendingCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return tasks_.size();
  }

 private:
  struct Key {
    Clock::time_point deadline;
    std::uint64_t sequence;
    bool operator<(const Key& other) const {
      return deadline != other.deadline ? deadline < other.deadline : sequence < other.sequence;
    }
  };

  mutable std::mutex lock_;
  Clock::time_point now_{};
  std::map<Key, Task> tasks_;
  std::uint64_t next_ = 0;
};

}  // namespace orvanta
