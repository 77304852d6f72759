#include "base/scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <exception>
#include <string>

#include "base/task_timeline.h"
#include "base/log/log.h"

namespace orvanta {
namespace {

constexpr std::string_view kSchedulerComponent = "Scheduler";

// A task that throws must not end the timer thread every delayed task of the process waits on.
void runCatching(const Scheduler::Task& task) {
  try {
    task();
  } catch (const std::exception& error) {
    platform::log(platform::LogLevel::error, kSchedulerComponent,
                  std::string("A task on the 'system scheduler' thread threw: ") + error.what() +
                      "; the scheduler goes on.");
  } catch (...) {
    platform::log(platform::LogLevel::error, kSchedulerComponent,
                  "A task on the 'system scheduler' thread threw something that is not a std::exception; the "
                  "scheduler goes on.");
  }
}

// One timer thread for the whole process; tasks only hand work on, so one thread serves every queue.
class SystemScheduler final : public Scheduler {
 public:
  Clock::time_point now() const override { return Clock::now(); }

 private:
  void post(Duration delay, Task task) override {
    // Keep the deadline representable: callers clamp long delays, but never trust that here.
    constexpr Duration kLongest = std::chrono::hours(24 * 365 * 100);
    const Clock::time_point deadline = Clock::now() + std::clamp(delay, Duration::zero(), kLongest);
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
      }
      tasks_.add(deadline, std::move(task));
    }
    changed_.notify_one();
  }

  [[noreturn]] void run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      if (tasks_.empty()) {
        changed_.wait(guard);
        continue;
      }
      if (const auto deadline = tasks_.firstDeadline(); deadline > Clock::now()) {
        changed_.wait_until(guard, deadline);
        continue;
      }
      Task task = tasks_.takeFirst();
      guard.unlock();
      runCatching(task);
      task = nullptr;
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  TaskTimeline tasks_;    // guarded by lock_
  bool started_ = false;  // guarded by lock_
};

}  // namespace

std::shared_ptr<Scheduler> Scheduler::system() {
  // Never destroyed: its detached timer thread may run until the process ends.
  static auto* instance = new std::shared_ptr<Scheduler>(std::make_shared<SystemScheduler>());
  return *instance;
}

}  // namespace orvanta
