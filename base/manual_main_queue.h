#pragma once

#include <chrono>

#include "base/main_queue.h"
#include "base/manual_scheduler.h"

// A main queue for tests: nothing runs until the test says so. `runPending` runs what is due now (posted
// work, in order); `advance` moves the clock and runs what falls due, on the calling thread.
namespace orvanta {

class ManualMainQueue final : public MainQueue {
 public:
  void post(Task task) override { scheduler_.schedule(Duration::zero(), std::move(task)); }
  void postAfter(Duration delay, Task task) override { scheduler_.schedule(delay, std::move(task)); }

  void runPending() { scheduler_.runDue(); }
  void advance(Duration step) { scheduler_.advance(step); }
  std::size_t pendingCount() const { return scheduler_.pendingCount(); }

 private:
  ManualScheduler scheduler_;
};

}  // namespace orvanta
