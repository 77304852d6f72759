#include "client/commandagent/ai_agent_running_command.h"

namespace orvanta {

void AIAgentRunningCommand::cancel() {
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (cancelled_)
      return;
    cancelled_ = true;
    if (onCancel_) {
      action = onCancel_;
      stopped_ = true;
    }
  }
  if (action)
    action();
}

bool AIAgentRunningCommand::cancelled() const {
  std::lock_guard<std::mutex> guard(lock_);
  return cancelled_;
}

void AIAgentRunningCommand::setOnCancel(std::function<void()> action) {
  std::function<void()> runNow;
  {
    std::lock_guard<std::mutex> guard(lock_);
    onCancel_ = std::move(action);
    if (cancelled_ && !stopped_ && onCancel_) {
      runNow = onCancel_;
      stopped_ = true;
    }
  }
  if (runNow)
    runNow();
}

}  // namespace orvanta
