#include "platform/socketio/serial_queue.h"

#include <atomic>
#include <future>
#include <vector>

#include <mutex>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/log/log.h"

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

// A handler that throws (a value of the wrong type, say) used to end the process; the queue logs it under its
// label and runs what comes next.
TEST(SerialQueueTest, WorkThatThrowsIsLoggedAndTheQueueGoesOn) {
  std::mutex mutex;
  std::vector<std::string> lines;
  platform::setLogSink([&](LogLevel level, std::string_view component, std::string_view message) {
    std::lock_guard lock(mutex);
    if (level == LogLevel::error)
      lines.push_back(std::string(component) + ": " + std::string(message));
  });
  std::promise<void> after;
  {
    SerialQueue queue("Test Handler Queue");
    queue.post([] { throw std::runtime_error("type must be number, but is string"); });
    queue.post([] { throw 42; });
    queue.post([&] { after.set_value(); });
    EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
  platform::setLogSink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Test Handler Queue: A task ended with an exception: type must be number, but is string");
  EXPECT_EQ(lines[1], "Test Handler Queue: A task ended with an exception of unknown type");
}

}  // namespace
}  // namespace platform::socketio
