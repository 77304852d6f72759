#pragma once

#include <functional>
#include <mutex>

namespace orvanta {

// Carries a cancel from the loop into one run. The run's mode hands over how to stop its process once it has
// one; a cancel that came earlier stops it as soon as it is handed over.
class AIAgentRunningCommand final {
 public:
  AIAgentRunningCommand() = default;
  AIAgentRunningCommand(const AIAgentRunningCommand&) = delete;
  AIAgentRunningCommand& operator=(const AIAgentRunningCommand&) = delete;

  // Sets the flag (for good); the first cancel runs the stop action when there is one. The action runs on
  // the calling thread, outside the lock.
  void cancel();
  bool cancelled() const;
  // Hands over the stop action; runs it at once, on the calling thread, when a cancel came before it.
  void setOnCancel(std::function<void()> action);

 private:
  mutable std::mutex lock_;
  bool cancelled_ = false;
  bool stopped_ = false;
  std::function<void()> onCancel_;
};

}  // namespace orvanta
