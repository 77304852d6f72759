#include "client/commandagent/wire/result_completion.h"

namespace orvanta {

std::shared_ptr<ResultCompletion> ResultCompletion::start(const std::shared_ptr<Scheduler>& scheduler,
                                                          std::function<void()> completion) {
  auto result = std::make_shared<ResultCompletion>(std::move(completion));
  scheduler->schedule(timeout, [result] { result->complete(); });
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
  {
    std::lock_guard lock(mutex_);
    if (completed_)
      return false;
    completed_ = true;
    completion = std::move(completion_);
  }
  if (completion)
    completion();
  return true;
}

}  // namespace orvanta
