#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "base/scheduler.h"

namespace orvanta {

// The completion of one sent command result: it runs exactly once, when the technician side acknowledges the
// result or 3.0 s after sending, whichever comes first, so the next command never waits on a lost
// acknowledgement. A later acknowledgement changes nothing.
class ResultCompletion final : public std::enable_shared_from_this<ResultCompletion> {
 public:
  static constexpr std::chrono::milliseconds timeout{3000};

  // Starts the 3.0 s wait on `scheduler`. The wait holds the object until it ends, also after an
  // acknowledgement (the object holds nothing of the wait, so no cycle keeps it).
  static std::shared_ptr<ResultCompletion> start(const std::shared_ptr<Scheduler>& scheduler,
                                                 std::function<void()> completion);

  // The acknowledgement arrived; whether this call ran the completion.
  bool acknowledge();
  bool hasCompleted() const;

  explicit ResultCompletion(std::function<void()> completion) : completion_(std::move(completion)) {}

 private:
  bool complete();

  mutable std::mutex mutex_;
  std::function<void()> completion_;
  bool completed_ = false;
};

}  // namespace orvanta
