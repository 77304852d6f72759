#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "base/executor.h"

// The program's main queue: work for the main (user-interface) thread, now or after a delay. The Qt event
// loop supplies the real one (client/framework/qt/qt_main_queue.h); tests use ManualMainQueue and move its
// clock by hand, so delays like "0.1 s after the call" are exact.
namespace orvanta {

class MainQueue {
 public:
  using Task = std::function<void()>;
  using Duration = std::chrono::nanoseconds;

  virtual ~MainQueue() = default;
  // Runs `task` on the main thread after the work already queued; from any thread.
  virtual void post(Task task) = 0;
  // Runs `task` on the main thread no earlier than `delay` from now; from any thread. Tasks due at the same
  // moment run in the order they were posted.
  virtual void postAfter(Duration delay, Task task) = 0;

  Executor executor() {
    return [this](std::function<void()> task) { post(std::move(task)); };
  }
};

}  // namespace orvanta
