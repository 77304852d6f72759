#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "client/logging/AppLogger/repeating_scheduler.h"

namespace orvanta {

// A scheduler for tests: nothing runs by itself; `fire` runs every live task once, as if its interval passed.
class FakeRepeatingScheduler final : public RepeatingScheduler {
 public:
  struct Task final : RepeatingTask {
    std::chrono::milliseconds interval{};
    std::function<void()> action;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
  };

  std::shared_ptr<RepeatingTask> scheduleRepeating(std::chrono::milliseconds interval,
                                                   std::function<void()> action) override {
    auto task = std::make_shared<Task>();
    task->interval = interval;
    task->action = std::move(action);
    std::lock_guard lock(mutex_);
    tasks_.push_back(task);
    return task;
  }

  void fire() {
    for (auto& task : liveTasks())
      task->action();
  }

  std::vector<std::shared_ptr<Task>> liveTasks() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Task>> live;
    std::copy_if(tasks_.begin(), tasks_.end(), std::back_inserter(live),
                 [](auto& t) { return !t->cancelled; });
    return live;
  }

  std::vector<std::shared_ptr<Task>> allTasks() const {
    std::lock_guard lock(mutex_);
    return tasks_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Task>> tasks_;
};

}  // namespace orvanta
