#include "client/commandagent/wire/result_completion.h"

namespace orvanta {

std::shared_ptr<ResultCompletion> ResultCompletion::start(const std::shared_ptr<Scheduler>& scheduler,
                                                          std::function<void()> completion) {
  auto result = std::make_shared<ResultCompletion>(std::move(completion));
  // The timer holds the object until it runs or the acknowledgement cancels it.
  auto timer = scheduler->schedule(timeout, [result] { result->complete(); });
  std::lock_guard lock(result->mutex_);
  if (!result->completed_)
    result->timer_ = std::move(timer);
  return result;
}

bool ResultCompletion::acknowledge() {
  return complete();
}

bool ResultCompletion::hasCompleted() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

bool ResultCompletion::complete() {
  std::function<void()> completion;
  TimerHandle timer;
  {
    std::lock_guard lock(mutex_);
    if (completed_)
      return false;
    completed_ = true;
    completion = std::move(completion_);
    timer = std::move(timer_);
  }
  // Releases the timer's hold on this object when the acknowledgement came first.
  timer.cancel();
  if (completion)
    completion();
  return true;
}

}  // namespace orvanta
