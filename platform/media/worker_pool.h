#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// A few threads that share out the items of one job with the caller: `run` hands items 0 .. count-1 to
// whichever participant asks next and returns when every item ran. Participant 0 is the caller; the pool's
// threads are 1 .. threads(). One `run` at a time.
class WorkerPool final {
 public:
  using Work = std::function<void(std::size_t item, int participant)>;

  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return static_cast<int>(threads_.size()); }
  void run(std::size_t count, const Work& work);

 private:
  void serve(int participant);
  void drain(int participant);

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  const Work* work_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::uint64_t generation_ = 0;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace platform
