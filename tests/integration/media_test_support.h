#pragma once

#include <chrono>

#include "base/main_queue.h"
#include "base/thread_dispatch_queue.h"

namespace orvanta::test {

// A main queue on a thread of its own, for tests without a Qt event loop.
class ThreadMainQueue final : public MainQueue {
 public:
  void post(Task task) override { queue_.async(std::move(task)); }
  void postAfter(Duration delay, Task task) override {
    queue_.asyncAfter(std::chrono::duration<double>(delay).count(), std::move(task));
  }
  void sync() {
    queue_.sync([] {});
  }

 private:
  ThreadDispatchQueue queue_{"Test Main Thread"};
};

}  // namespace orvanta::test
