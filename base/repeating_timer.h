#pragma once

#include <functional>
#include <memory>

#include "base/scheduler.h"

// A cancellable timer that runs an action every `interval` on a Scheduler, the first run one interval after
// it starts. After a stall it carries on at the interval instead of firing a burst of catch-up runs.
//
//   auto timer = RepeatingTimer::start(Scheduler::system(), std::chrono::seconds(5), [] { ... });
//   timer->cancel();   // or let the last owner go
//
// The action runs where the scheduler runs its tasks (its timer thread, or the thread advancing a
// ManualScheduler), so it should only hand work on. Thread: every member may be called from any thread.
namespace orvanta {

class RepeatingTimer final {
 public:
  using Action = std::function<void()>;

  // A zero or negative interval runs as the smallest step, one millisecond.
  static std::shared_ptr<RepeatingTimer> start(std::shared_ptr<Scheduler> scheduler,
                                               Scheduler::Duration interval,
                                               Action action);
  // Cancels.
  ~RepeatingTimer();

  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

  // Once it returns, the action is not running and never runs again. Called from inside the action it returns
  // at once; the action then runs no more after the current run.
  void cancel();

  Scheduler::Duration interval() const;

 private:
  struct State;
  explicit RepeatingTimer(std::shared_ptr<State> state);
  static void schedule(const std::shared_ptr<State>& state, Scheduler::Duration delay);
  static void tick(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace orvanta
