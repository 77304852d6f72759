#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "base/timer_handle.h"

// Delayed work goes through a Scheduler so that tests can drive time by hand instead of sleeping.
//
//   auto scheduler = Scheduler::system();            // the real clock, one shared timer thread
//   TimerHandle timer = scheduler->schedule(std::chrono::milliseconds(500), [] { ... });
//   timer.cancel();                                  // the task never runs, if it has not started
//
//   auto manual = std::make_shared<ManualScheduler>();  // in tests (manual_scheduler.h)
//   manual->advance(std::chrono::seconds(2));            // runs what came due, on the calling thread
//
// Tasks run on the scheduler's own thread (system) or on the thread that advances time (manual); they should
// only hand work on to where it belongs (a queue's async, a Published's set), never block. A task of the system
// scheduler that throws is logged and the scheduler goes on.
namespace orvanta {

class Scheduler {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = std::chrono::nanoseconds;
  using Task = std::function<void()>;

  virtual ~Scheduler() = default;

  // The scheduler's notion of "now"; a manual scheduler returns its virtual time.
  virtual Clock::time_point now() const = 0;

  // Runs the task once, no earlier than `delay` from now. A delay of zero or less runs it as soon as
  // possible. Tasks that come due at the same moment run in the order they were scheduled. The handle cancels
  // the task while it waits.
  TimerHandle schedule(Duration delay, Task task) {
    auto pending = std::make_shared<PendingTask>(std::move(task));
    post(delay, [pending] { pending->runIfWaiting(); });
    return TimerHandle(std::move(pending));
  }

  // The process-wide scheduler on the steady clock. Its timer thread starts on first use and lives for the
  // whole process.
  static std::shared_ptr<Scheduler> system();

 protected:
  // What an implementation provides: keep the task until its deadline, then run it (see `schedule`).
  virtual void post(Duration delay, Task task) = 0;
};

}  // namespace orvanta
