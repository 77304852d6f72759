#include "base/repeating_timer.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace orvanta {

struct RepeatingTimer::State {
  std::shared_ptr<Scheduler> scheduler;
  Scheduler::Duration interval;

  std::mutex mutex;
  std::condition_variable finished;  // a run of the action ended
  Action action;                     // released once cancelled and not running
  Scheduler::Clock::time_point next;
  bool cancelled = false;
  bool running = false;
  std::thread::id runningThread;
};

std::shared_ptr<RepeatingTimer> RepeatingTimer::start(std::shared_ptr<Scheduler> scheduler,
                                                      Scheduler::Duration interval,
                                                      Action action) {
  auto state = std::make_shared<State>();
  state->scheduler = scheduler ? std::move(scheduler) : Scheduler::system();
  state->interval = interval > Scheduler::Duration::zero() ? interval : std::chrono::milliseconds(1);
  state->action = std::move(action);
  state->next = state->scheduler->now() + state->interval;
  schedule(state, state->interval);
  return std::shared_ptr<RepeatingTimer>(new RepeatingTimer(std::move(state)));
}

void RepeatingTimer::schedule(const std::shared_ptr<State>& state, Scheduler::Duration delay) {
  // The scheduler keeps the task until its deadline, maybe for ever (a manual scheduler nobody advances), and
  // the state holds the scheduler: a strong hold here would keep both alive in a cycle after the timer is gone.
  state->scheduler->schedule(delay, [weak = std::weak_ptr<State>(state)] {
    if (auto alive = weak.lock())
      tick(alive);
  });
}

RepeatingTimer::RepeatingTimer(std::shared_ptr<State> state) : state_(std::move(state)) {}

RepeatingTimer::~RepeatingTimer() {
  cancel();
}

Scheduler::Duration RepeatingTimer::interval() const {
  return state_->interval;
}

void RepeatingTimer::cancel() {
  Action released;
  std::unique_lock lock(state_->mutex);
  state_->cancelled = true;
  if (state_->running && state_->runningThread == std::this_thread::get_id())
    return;  // from inside the action: the run in progress releases the action when it ends
  state_->finished.wait(lock, [this] { return !state_->running; });
  released = std::move(state_->action);
  lock.unlock();
}

void RepeatingTimer::tick(const std::shared_ptr<State>& state) {
  Action action;
  {
    std::lock_guard lock(state->mutex);
    if (state->cancelled)
      return;
    state->running = true;
    state->runningThread = std::this_thread::get_id();
    action = state->action;
  }
  action();
  action = nullptr;
  Scheduler::Duration delay;
  {
    std::lock_guard lock(state->mutex);
    state->running = false;
    state->runningThread = {};
    state->finished.notify_all();
    if (state->cancelled) {
      action = std::move(state->action);
      return;
    }
    state->next += state->interval;
    auto now = state->scheduler->now();
    if (state->next < now)
      state->next = now + state->interval;
    delay = state->next - now;
  }
  schedule(state, delay);
}

}  // namespace orvanta
