#pragma once

#include "base/main_queue.h"

namespace orvanta {

// The main queue on the Qt event loop: tasks run as events of the application object's thread; delayed ones
// on a precise single-shot timer. Tasks handed over while no application object exists are dropped with a
// logged error (as `mainThreadExecutor` does).
class QtMainQueue final : public MainQueue {
 public:
  void post(Task task) override;
  void postAfter(Duration delay, Task task) override;

  // The process's one main queue.
  static QtMainQueue& shared();
};

}  // namespace orvanta
