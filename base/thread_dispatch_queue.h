#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/executor.h"
#include "base/scheduler.h"
#include "base/timer_handle.h"

// A serial task queue served by one dedicated thread for the queue's whole life (one per loop controller, and
// wherever a service needs its own serial thread).
//
//   auto queue = std::make_shared<ThreadDispatchQueue>("StateModel Thread");
//   queue->async([] { ... });                          // never blocks beyond a lock
//   TimerHandle t = queue->asyncAfter(0.5, [] { ... });  // seconds; ordered by when the delay runs out
//   t.cancel();                                        // never runs, if it has not started
//   std::optional<int> n = queue->sync([] { return 42; });  // waits; runs inline on the queue's own thread
//   bool ran = queue->sync([] { ... });               // void tasks report whether they ran
//   queue->stop();                                     // waits up to 5 s for the running task to end
//
// Tasks run one at a time, in submission order, outside the queue's lock, so a task may submit further tasks
// to its own queue. After stop() nothing more runs: tasks still queued are dropped, later `async` calls are
// ignored, and `sync` returns at once without running its task (empty optional / false). `sync` never leaves
// its caller waiting on a stopped queue. Do not chain `sync` calls between two queues in a cycle: that
// deadlocks.
//
// A task that throws does not end the thread: the exception is logged (error, with the queue's label) and the
// next task runs. A `sync` task that throws counts as not run (empty optional / false).
//
// The queue may be held in any smart pointer. Releasing it stops it; if the last owner lets go on the queue's
// own thread, the thread is left to finish by itself instead of joining itself.
//
// Thread: every member may be called from any thread.
namespace orvanta {

class ThreadDispatchQueue final {
 public:
  using Task = std::function<void()>;

  struct Options {
    // How long stop() waits for the worker before warning and returning.
    std::chrono::milliseconds cancelTimeout{std::chrono::seconds(5)};
    // Where delayed tasks wait; the process-wide system scheduler when empty.
    std::shared_ptr<Scheduler> scheduler;
  };

  // Starts the worker thread at once. The full label is kept; the operating-system thread name is cut to its
  // first 15 characters.
  explicit ThreadDispatchQueue(std::string label);
  ThreadDispatchQueue(std::string label, Options options);
  ~ThreadDispatchQueue();

  ThreadDispatchQueue(const ThreadDispatchQueue&) = delete;
  ThreadDispatchQueue& operator=(const ThreadDispatchQueue&) = delete;

  const std::string& label() const { return label_; }

  // Appends the task and wakes the worker.
  void async(Task task);

  // Submits the task with `async` once `delaySeconds` have passed on the scheduler. A negative delay runs as
  // 0; a delay that is not a number runs as 0 and an infinite or huge one is clamped to about ten years, each
  // with a warning. A queue released before the deadline drops the task. The handle cancels the task until it
  // starts, also after its delay ran out while it waits in the queue.
  TimerHandle asyncAfter(double delaySeconds, Task task);

  // Runs the task on the worker and waits for it; runs it inline when called on the worker thread. Returns
  // the task's result, or nothing when the queue stopped before the task could run or the task threw. For a
  // task without result the answer says whether it ran to its end.
  template <typename F>
  auto sync(F&& task) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      return runSync(Task(std::forward<F>(task)));
    } else {
      std::optional<R> result;
      runSync([&result, &task] { result.emplace(task()); });
      return result;
    }
  }

  // Marks the queue cancelled and waits up to the cancel timeout for the worker to finish its running task;
  // on time-out logs two warnings and returns, leaving the worker to end by itself. Called from a task of
  // this same queue it only marks the queue cancelled and returns at once. A second call returns at once.
  void stop();

  // True when called on this queue's worker thread.
  bool isCurrent() const;

  // An executor that submits to this queue with `async`; it holds the queue weakly and drops tasks once the
  // queue is gone.
  Executor executor() const;

 private:
  struct State;

  bool runSync(Task task);

  std::string label_;
  Options options_;
  std::shared_ptr<State> state_;
};

}  // namespace orvanta
