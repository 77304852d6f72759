#include "client/logging/AppLogger/serial_queue.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(SerialQueueTest, SyncRunsAfterEveryEarlierAsyncTaskInOrder) {
  SerialQueue queue("test");
  std::vector<int> order;
  for (int i = 0; i < 100; ++i)
    queue.async([&order, i] { order.push_back(i); });
  queue.sync([&] { order.push_back(100); });
  ASSERT_EQ(order.size(), 101u);
  for (int i = 0; i <= 100; ++i)
    EXPECT_EQ(order[i], i);
}

TEST(SerialQueueTest, SyncFromInsideATaskRunsInlineInsteadOfWaitingOnItself) {
  SerialQueue queue("test");
  bool ran = false;
  queue.sync([&] {
    EXPECT_TRUE(queue.isCurrent());
    queue.sync([&] { ran = true; });
  });
  EXPECT_TRUE(ran);
  queue.async([&] { queue.sync([&] { ran = false; }); });
  queue.drain();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, TasksNeverOverlapAcrossSyncAndAsyncCallers) {
  SerialQueue queue("test");
  int inside = 0;
  int overlaps = 0;
  long total = 0;
  auto task = [&] {
    if (++inside != 1)
      ++overlaps;
    ++total;
    --inside;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if ((i + t) % 2 == 0)
          queue.async(task);
        else
          queue.sync(task);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  queue.drain();
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(total, 8000);
}

TEST(SerialQueueTest, DestructionRunsTheTasksAlreadyQueued) {
  std::atomic<int> ran{0};
  {
    SerialQueue queue("test");
    for (int i = 0; i < 50; ++i)
      queue.async([&] { ++ran; });
  }
  EXPECT_EQ(ran, 50);
}

}  // namespace
}  // namespace orvanta
