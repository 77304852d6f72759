#include "platform/socketio/serial_queue.h"

#include <atomic>
#include <future>
#include <vector>

#include <gtest/gtest.h>

namespace platform::socketio {
namespace {

TEST(SerialQueueTest, RunsWorkInOrderAndFinishesQueuedWorkOnDestruction) {
  std::vector<int> order;
  {
    SerialQueue queue;
    for (int i = 0; i < 100; ++i)
      queue.post([&order, i] { order.push_back(i); });
  }
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(order[i], i);
}

// A client's last reference can go away inside one of its own handlers; its queue must not join itself.
TEST(SerialQueueTest, DestroyedFromItsOwnThreadDoesNotDeadlock) {
  auto queue = std::make_shared<SerialQueue>();
  std::promise<void> destroyed;
  auto* raw = queue.get();
  raw->post([queue = std::move(queue), &destroyed]() mutable {
    EXPECT_TRUE(queue->isCurrent());
    queue.reset();
    destroyed.set_value();
  });
  EXPECT_EQ(destroyed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace platform::socketio
