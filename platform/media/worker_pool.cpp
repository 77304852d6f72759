#include "platform/media/worker_pool.h"

namespace platform {

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i)
    threads_.emplace_back([this, i] { serve(i + 1); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_)
    thread.join();
}

void WorkerPool::drain(int participant) {
  for (std::size_t item = next_.fetch_add(1); item < count_; item = next_.fetch_add(1))
    (*work_)(item, participant);
}

void WorkerPool::run(std::size_t count, const Work& work) {
  if (count == 0)
    return;
  {
    std::lock_guard guard(lock_);
    work_ = &work;
    count_ = count;
    next_ = 0;
    ++generation_;
  }
  // A single item is not worth waking anyone for.
  if (count > 1)
    wake_.notify_all();
  drain(0);
  std::unique_lock guard(lock_);
  // Every item has been taken; wait for those still running elsewhere.
  idle_.wait(guard, [&] { return busy_ == 0; });
  work_ = nullptr;
}

void WorkerPool::serve(int participant) {
  std::uint64_t seen = 0;
  std::unique_lock guard(lock_);
  while (true) {
    wake_.wait(guard, [&] { return stopping_ || (generation_ != seen && work_ != nullptr); });
    if (stopping_)
      return;
    seen = generation_;
    ++busy_;
    guard.unlock();
    drain(participant);
    guard.lock();
    if (--busy_ == 0)
      idle_.notify_all();
  }
}

}  // namespace platform
