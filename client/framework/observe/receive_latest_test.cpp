#include "client/framework/observe/receive_latest.h"

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread_dispatch_queue.h"
#include "client/framework/observe/published.h"

namespace orvanta {
namespace {

// An executor whose tasks wait until the test runs them.
class HeldExecutor {
 public:
  Executor executor() {
    return [this](std::function<void()> task) { tasks_.push_back(std::move(task)); };
  }
  std::size_t waiting() const { return tasks_.size(); }
  void runAll() {
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& task : tasks)
      task();
  }

 private:
  std::vector<std::function<void()>> tasks_;
};

TEST(ReceiveLatestTest, ABurstQueuesOneTaskThatDeliversTheNewestValue) {
  Published<int> value(0);
  HeldExecutor main;
  std::vector<int> seen;
  Cancellable subscription =
      receiveLatestOn(value.publisher(), main.executor()).sink([&](const int& v) { seen.push_back(v); });
  for (int i = 1; i <= 1000; ++i)
    value.set(i);
  EXPECT_EQ(main.waiting(), 1u);
  main.runAll();
  EXPECT_EQ(seen, (std::vector<int>{1000}));

  // The next value after a delivery queues anew.
  value.set(1001);
  EXPECT_EQ(main.waiting(), 1u);
  main.runAll();
  EXPECT_EQ(seen, (std::vector<int>{1000, 1001}));

  // Cancelled: what still waits is not delivered.
  value.set(1002);
  subscription.cancel();
  main.runAll();
  value.set(1003);
  main.runAll();
  EXPECT_EQ(seen, (std::vector<int>{1000, 1001}));
}

TEST(ReceiveLatestTest, ValuesFromAnotherThreadEndWithTheLastOneInOrder) {
  Published<int> value(0);
  auto queue = std::make_shared<ThreadDispatchQueue>("Receive Latest Test");
  std::mutex lock;
  std::vector<int> seen;
  std::promise<void> last;
  Cancellable subscription = receiveLatestOn(value.publisher(), queue->executor()).sink([&](const int& v) {
    std::lock_guard guard(lock);
    seen.push_back(v);
    if (v == 20000)
      last.set_value();
  });
  std::thread publisher([&] {
    for (int i = 1; i <= 20000; ++i)
      value.set(i);
  });
  publisher.join();
  ASSERT_EQ(last.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  queue->sync([] {});
  std::lock_guard guard(lock);
  EXPECT_EQ(seen.back(), 20000);
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_LT(seen[i - 1], seen[i]);
  subscription.cancel();
  queue->stop();
}

}  // namespace
}  // namespace orvanta
