#include "client/logging/AppLogger/repeating_scheduler.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvanta {
namespace {

class ThreadRepeatingTask final : public RepeatingTask {
 public:
  ThreadRepeatingTask(std::chrono::milliseconds interval, std::function<void()> action)
      : interval_(interval), action_(std::move(action)) {
    thread_ = std::thread([this] { run(); });
  }

  ~ThreadRepeatingTask() override { cancel(); }

  void cancel() override {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    wake_.notify_all();
    // Cancelling from inside the action cannot wait for itself; the thread ends after the action returns.
    if (thread_.joinable()) {
      if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
      else
        thread_.join();
    }
  }

 private:
  void run() {
    pthread_setname_np(pthread_self(), "AppLogger Flush");
    // A non-positive interval would spin; treat it as the smallest step instead.
    auto interval = interval_.count() > 0 ? interval_ : std::chrono::milliseconds(1);
    auto next = std::chrono::steady_clock::now() + interval;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (wake_.wait_until(lock, next, [this] { return cancelled_; }))
        return;
      lock.unlock();
      action_();
      lock.lock();
      next += interval;
      // After a stall, carry on at the interval instead of firing a burst of catch-up runs.
      auto now = std::chrono::steady_clock::now();
      if (next < now)
        next = now + interval;
    }
  }

  const std::chrono::milliseconds interval_;
  const std::function<void()> action_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  std::thread thread_;
};

}  // namespace

std::shared_ptr<RepeatingTask> ThreadRepeatingScheduler::scheduleRepeating(std::chrono::milliseconds interval,
                                                                           std::function<void()> action) {
  return std::make_shared<ThreadRepeatingTask>(interval, std::move(action));
}

}  // namespace orvanta
