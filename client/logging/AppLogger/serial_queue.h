#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvanta {

// A small serial executor: tasks run one at a time, in the order they were queued. `async` work runs on the
// queue's own thread, started on first use. `sync` work runs on the caller's thread when the queue is idle
// (so a queue used only synchronously never starts a thread and costs a lock), otherwise it is queued behind
// earlier work and waited for. Called from a task of this queue, `sync` runs inline instead of waiting on
// itself.
class SerialQueue final {
 public:
  using Task = std::function<void()>;

  explicit SerialQueue(std::string label);
  // Runs the tasks already queued, then ends the thread. Tasks queued afterwards are dropped.
  ~SerialQueue();

  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }

  void async(Task task);

  template <typename F>
  void sync(F&& task) {
    switch (enter()) {
      case Entry::nested:
        task();
        return;
      case Entry::inlined:
        runInline(task);
        return;
      case Entry::queued:
        syncQueued(Task(std::ref(task)));
        return;
    }
  }

  // Waits until every task queued before the call has run.
  void drain();
  bool isCurrent() const;

 private:
  enum class Entry { nested, inlined, queued };

  Entry enter();
  void leave(const SerialQueue* previous);
  template <typename F>
  void runInline(F& task) {
    const SerialQueue* previous = markCurrent();
    task();
    leave(previous);
  }
  const SerialQueue* markCurrent();
  void syncQueued(const Task& task);
  void run();

  const std::string label_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker: a task is queued, or the queue became free
  std::condition_variable free_;  // synchronous callers waiting for the task in progress to end
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace orvanta
