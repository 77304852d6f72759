#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace orvanta {

// Handle of a repeating action. Once `cancel` returns, the action is not running and never runs again.
class RepeatingTask {
 public:
  virtual ~RepeatingTask() = default;
  virtual void cancel() = 0;
};

// Runs an action every `interval`, the first run one interval after the call. The logger's flush timer goes
// through this interface so tests can drive the timer instead of waiting for it.
class RepeatingScheduler {
 public:
  virtual ~RepeatingScheduler() = default;
  virtual std::shared_ptr<RepeatingTask> scheduleRepeating(std::chrono::milliseconds interval,
                                                           std::function<void()> action) = 0;
};

// The real-time scheduler: one thread per scheduled action, waiting on the steady clock.
class ThreadRepeatingScheduler final : public RepeatingScheduler {
 public:
  std::shared_ptr<RepeatingTask> scheduleRepeating(std::chrono::milliseconds interval,
                                                   std::function<void()> action) override;
};

}  // namespace orvanta
