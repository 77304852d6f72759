#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "base/main_queue.h"
#include "base/thread_dispatch_queue.h"

namespace orvanta::test {

// A main queue on a thread of its own, for tests without a Qt event loop.
class ThreadMainQueue final : public MainQueue {
 public:
  void post(Task task) override { queue_.async(std::move(task)); }
  void postAfter(Duration delay, Task task) override {
    {
      std::lock_guard lock(heldLock_);
      if (holding_) {
        held_.push_back(std::move(task));
        return;
      }
    }
    queue_.asyncAfter(std::chrono::duration<double>(delay).count(), std::move(task));
  }
  void sync() {
    queue_.sync([] {});
  }

  // From now on a delayed task waits until releaseDelayed() posts it: a test that must see what comes before
  // such a task holds it back instead of racing its delay on a loaded machine.
  void holdDelayed() {
    std::lock_guard lock(heldLock_);
    holding_ = true;
  }
  void releaseDelayed() {
    std::vector<Task> tasks;
    {
      std::lock_guard lock(heldLock_);
      holding_ = false;
      tasks.swap(held_);
    }
    for (auto& task : tasks)
      queue_.async(std::move(task));
  }

 private:
  ThreadDispatchQueue queue_{"Test Main Thread"};
  std::mutex heldLock_;
  bool holding_ = false;
  std::vector<Task> held_;
};

}  // namespace orvanta::test
