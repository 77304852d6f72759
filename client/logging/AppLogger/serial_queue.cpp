#include "client/logging/AppLogger/serial_queue.h"

#include <pthread.h>

#include <future>

namespace orvanta {
namespace {

thread_local const SerialQueue* currentQueue = nullptr;

}  // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {}

SerialQueue::~SerialQueue() {
  std::thread worker;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    worker = std::move(worker_);
  }
  wake_.notify_all();
  if (worker.joinable())
    worker.join();
}

bool SerialQueue::isCurrent() const {
  return currentQueue == this;
}

void SerialQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_)
      return;
    tasks_.push_back(std::move(task));
    if (!worker_.joinable())
      worker_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

SerialQueue::Entry SerialQueue::enter() {
  if (isCurrent())
    return Entry::nested;
  std::unique_lock lock(mutex_);
  // While only a single task is in progress, waiting for it and then running on this thread keeps the order
  // and avoids a trip through the worker.
  free_.wait(lock, [this] { return !busy_ || !tasks_.empty(); });
  if (!tasks_.empty())
    return Entry::queued;
  busy_ = true;
  return Entry::inlined;
}

const SerialQueue* SerialQueue::markCurrent() {
  const SerialQueue* previous = currentQueue;
  currentQueue = this;
  return previous;
}

void SerialQueue::leave(const SerialQueue* previous) {
  currentQueue = previous;
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  wake_.notify_one();
  free_.notify_one();
}

void SerialQueue::syncQueued(const Task& task) {
  std::promise<void> done;
  auto finished = done.get_future();
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      tasks_.push_back([&task, &done] {
        task();
        done.set_value();
      });
      if (!worker_.joinable())
        worker_ = std::thread([this] { run(); });
      queued = true;
    }
  }
  if (!queued) {
    // The queue is being destroyed and takes no more work; the caller runs the task itself.
    task();
    return;
  }
  wake_.notify_one();
  finished.wait();
}

void SerialQueue::drain() {
  sync([] {});
}

void SerialQueue::run() {
  std::string name = label_.substr(0, 15);
  pthread_setname_np(pthread_self(), name.c_str());
  currentQueue = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return (!tasks_.empty() && !busy_) || (stopping_ && tasks_.empty()); });
    if (tasks_.empty())
      return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    busy_ = false;
    free_.notify_one();
  }
}

}  // namespace orvanta
