#include "base/thread_dispatch_queue.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "client/logging/logging.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::eventually;

constexpr std::string_view kComponent = "ThreadDispatchQueue";

// Logs a marker and waits for it: every warning the queue logged before it has then reached the capture.
bool flushCapture(const test::LogCapture& capture, const std::string& marker) {
  Logging::shared().logger().info("QueueTestMarker", marker);
  return capture.waitFor("QueueTestMarker", marker);
}

std::vector<std::string> warningsOf(const test::LogCapture& capture, std::string_view label) {
  std::vector<std::string> messages;
  for (const LogEntry& entry : capture.entries()) {
    if (entry.component == kComponent && entry.message.find(label) != std::string::npos)
      messages.push_back(entry.message);
  }
  return messages;
}

TEST(ThreadDispatchQueueTest, TasksFromSeveralThreadsRunOneAtATimeInEachSendersOrder) {
  ThreadDispatchQueue queue("Order Thread");
  constexpr int kSenders = 4;
  constexpr int kTasksPerSender = 2000;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> offThread{false};
  std::vector<std::vector<int>> seen(kSenders);  // written only on the worker

  std::vector<std::thread> senders;
  for (int sender = 0; sender < kSenders; ++sender) {
    senders.emplace_back([&, sender] {
      for (int i = 0; i < kTasksPerSender; ++i) {
        queue.async([&, sender, i] {
          if (running.fetch_add(1) != 0)
            overlapped = true;
          if (!queue.isCurrent())
            offThread = true;
          seen[sender].push_back(i);
          running.fetch_sub(1);
        });
      }
    });
  }
  for (auto& sender : senders)
    sender.join();
  ASSERT_TRUE(queue.sync([] {}));  // everything submitted before has run

  EXPECT_FALSE(overlapped.load());
  EXPECT_FALSE(offThread.load());
  for (int sender = 0; sender < kSenders; ++sender) {
    ASSERT_EQ(seen[sender].size(), static_cast<size_t>(kTasksPerSender));
    for (int i = 0; i < kTasksPerSender; ++i)
      ASSERT_EQ(seen[sender][i], i) << "sender " << sender;
  }
}

TEST(ThreadDispatchQueueTest, KeepsTheFullLabelAndCutsTheThreadNameTo15Characters) {
  ThreadDispatchQueue queue("RemoteControlModel Thread");
  EXPECT_EQ(queue.label(), "RemoteControlModel Thread");
  std::optional<std::string> name = queue.sync([] {
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
    return std::string(buffer);
  });
  EXPECT_EQ(name, "RemoteControlMo");
}

TEST(ThreadDispatchQueueTest, DelayedTasksJoinTheOrderWhenTheirDelayRunsOut) {
  auto scheduler = std::make_shared<ManualScheduler>();
  ThreadDispatchQueue queue("Delay Thread", {.scheduler = scheduler});
  std::vector<std::string> order;  // written only on the worker
  queue.asyncAfter(0.5, [&] { order.push_back("half"); });
  queue.async([&] { order.push_back("now"); });
  queue.sync([] {});
  EXPECT_EQ(order, (std::vector<std::string>{"now"}));

  scheduler->advance(499ms);
  queue.sync([] {});
  EXPECT_EQ(order, (std::vector<std::string>{"now"}));
  scheduler->advance(1ms);
  queue.async([&] { order.push_back("after"); });
  queue.sync([] {});
  EXPECT_EQ(order, (std::vector<std::string>{"now", "half", "after"}));
}

TEST(ThreadDispatchQueueTest, UnusualDelaysAreCoercedAndNonNumbersAreReported) {
  struct Case {
    const char* name;
    double delay;
    bool runsWithoutTime;
    bool warns;
  };
  const Case cases[] = {
      {"zero", 0.0, true, false},
      {"negative", -2.0, true, false},
      {"not a number", std::nan(""), true, true},
      {"infinite", std::numeric_limits<double>::infinity(), false, true},
      {"huge", 1e300, false, true},
  };
  test::LogCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scheduler = std::make_shared<ManualScheduler>();
    const std::string label = std::string("Coerce ") + c.name + " Thread";
    ThreadDispatchQueue queue(label, {.scheduler = scheduler});
    std::atomic<bool> ran{false};
    queue.asyncAfter(c.delay, [&] { ran = true; });
    scheduler->runDue();
    queue.sync([] {});
    EXPECT_EQ(ran.load(), c.runsWithoutTime);
    if (!c.runsWithoutTime) {
      // Clamped, not lost and not overflowed into the past: it waits about ten years.
      scheduler->advance(std::chrono::hours(24 * 365 * 9));
      queue.sync([] {});
      EXPECT_FALSE(ran.load());
      scheduler->advance(std::chrono::hours(24 * 365 * 2));
      queue.sync([] {});
      EXPECT_TRUE(ran.load());
    }
    ASSERT_TRUE(flushCapture(capture, label));
    EXPECT_EQ(warningsOf(capture, label).size(), c.warns ? 1u : 0u);
  }
}

TEST(ThreadDispatchQueueTest, SyncReturnsTheResultAndRunsInlineOnItsOwnThread) {
  ThreadDispatchQueue queue("Sync Thread");
  EXPECT_EQ(queue.sync([] { return 42; }), 42);
  EXPECT_TRUE(queue.sync([] {}));

  // From inside a task: runs at once, on the same thread, before the outer task continues.
  std::optional<std::optional<std::string>> nested = queue.sync([&] {
    std::vector<std::string> steps;
    auto inner = queue.sync([&] {
      steps.push_back(queue.isCurrent() ? "inner on worker" : "inner elsewhere");
      return std::string("result");
    });
    steps.push_back("outer continues");
    return steps.size() == 2 && steps[0] == "inner on worker" ? inner : std::nullopt;
  });
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(*nested, "result");
}

TEST(ThreadDispatchQueueTest, StopWhileIdleIsQuietAndASecondStopIsANoOp) {
  test::LogCapture capture;
  const std::string label = "Idle Stop Thread";
  ThreadDispatchQueue queue(label);
  queue.sync([] {});
  queue.stop();
  queue.stop();
  ASSERT_TRUE(flushCapture(capture, label));
  EXPECT_TRUE(warningsOf(capture, label).empty());
}

TEST(ThreadDispatchQueueTest, NothingRunsAfterStopAndSyncDoesNotWait) {
  ThreadDispatchQueue queue("Stopped Thread");
  queue.stop();
  std::atomic<bool> ran{false};
  queue.async([&] { ran = true; });
  auto executor = queue.executor();
  executor([&] { ran = true; });
  EXPECT_FALSE(queue.sync([&] { ran = true; }));
  EXPECT_EQ(queue.sync([&] { return 1; }), std::nullopt);
  EXPECT_FALSE(ran.load());
}

TEST(ThreadDispatchQueueTest, StopWhileALongTaskRunsWarnsAfterItsTimeOutAndDropsQueuedTasks) {
  // Five seconds unless the owner says otherwise; the test says 20 ms instead of waiting them out.
  EXPECT_EQ(ThreadDispatchQueue::Options{}.cancelTimeout, 5s);
  test::LogCapture capture;
  const std::string label = "Long Task Thread";
  auto queue =
      std::make_unique<ThreadDispatchQueue>(label, ThreadDispatchQueue::Options{.cancelTimeout = 20ms});
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> longTaskFinished{false};
  std::atomic<int> laterTasksRun{0};
  queue->async([&, released] {
    started.set_value();
    released.wait();
    longTaskFinished = true;
  });
  started.get_future().wait();
  auto sentinel = std::make_shared<int>(0);
  std::weak_ptr<int> queuedTasksAlive = sentinel;
  for (int i = 0; i < 3; ++i)
    queue->async([&, sentinel] { ++laterTasksRun; });
  sentinel.reset();

  // The long task holds on until stop() has given up waiting for it.
  queue->stop();
  release.set_value();

  ASSERT_TRUE(capture.waitForContaining(kComponent, "' state: isExecuting="));
  EXPECT_EQ(warningsOf(capture, label),
            (std::vector<std::string>{
                "thread 'Long Task Thread' did not cancel within 0.02s (queued tasks: 3.",
                "thread 'Long Task Thread' state: isExecuting=true isFinished=false isCancelled=true"}));
  // The worker drops the queued tasks when it ends, after the long task.
  EXPECT_TRUE(eventually([&] { return queuedTasksAlive.expired(); }));
  EXPECT_TRUE(longTaskFinished.load());
  EXPECT_EQ(laterTasksRun.load(), 0);
  queue.reset();
}

TEST(ThreadDispatchQueueTest, StopFromItsOwnTaskReturnsAtOnceWithoutWarnings) {
  test::LogCapture capture;
  const std::string label = "Self Stop Thread";
  ThreadDispatchQueue queue(label);
  std::atomic<bool> laterRan{false};
  std::promise<void> stopped;
  queue.async([&] {
    queue.stop();
    // Already cancelled: neither a later task nor a sync on the own thread runs.
    queue.async([&] { laterRan = true; });
    if (!queue.sync([&] { laterRan = true; }))
      stopped.set_value();
  });
  ASSERT_EQ(stopped.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(queue.sync([&] { laterRan = true; }));
  ASSERT_TRUE(flushCapture(capture, label));
  EXPECT_TRUE(warningsOf(capture, label).empty());
  EXPECT_FALSE(laterRan.load());
}

TEST(ThreadDispatchQueueTest, SyncWaitingBehindABusyWorkerIsReleasedByStop) {
  ThreadDispatchQueue queue("Waiter Thread", {.cancelTimeout = 50ms, .scheduler = nullptr});
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  queue.async([&, released] {
    started.set_value();
    released.wait();
  });
  started.get_future().wait();

  std::atomic<bool> syncTaskRan{false};
  auto waiter = std::async(std::launch::async, [&] { return queue.sync([&] { syncTaskRan = true; }); });
  queue.stop();  // the long task is still running: times out, cancelled
  ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(waiter.get());
  release.set_value();
  EXPECT_FALSE(syncTaskRan.load());
}

std::vector<std::string> errorsOf(const test::LogCapture& capture,
                                  std::string_view component,
                                  std::string_view label) {
  std::vector<std::string> messages;
  for (const LogEntry& entry : capture.entries()) {
    if (entry.component == component && entry.verbosity == LoggerVerbosity::error &&
        entry.message.find(label) != std::string::npos)
      messages.push_back(entry.message);
  }
  return messages;
}

TEST(ThreadDispatchQueueTest, ATaskThatThrowsIsLoggedWithTheLabelAndTheQueueGoesOn) {
  test::LogCapture capture;
  const std::string label = "Throwing Thread";
  ThreadDispatchQueue queue(label);
  std::vector<std::string> order;  // written only on the worker
  queue.async([] { throw std::runtime_error("number arrived as text"); });
  queue.async([&] { order.push_back("after a std::exception"); });
  queue.async([] { throw 42; });
  queue.async([&] { order.push_back("after something else"); });
  // A sync task that throws reports that it did not complete, and its caller is not left waiting.
  EXPECT_FALSE(queue.sync([] { throw std::logic_error("sync"); }));
  EXPECT_EQ(queue.sync([]() -> int { throw std::logic_error("sync with result"); }), std::nullopt);
  // So does one run inline on the queue's own thread; the task around it goes on.
  std::optional<bool> inlineRan =
      queue.sync([&] { return queue.sync([] { throw std::logic_error("inline"); }); });
  EXPECT_EQ(inlineRan, std::optional<bool>(false));
  EXPECT_EQ(queue.sync([] { return 7; }), std::optional<int>(7));
  EXPECT_EQ(order, (std::vector<std::string>{"after a std::exception", "after something else"}));

  ASSERT_TRUE(flushCapture(capture, label));
  const auto errors = errorsOf(capture, kComponent, label);
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_NE(errors[0].find("number arrived as text"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("not a std::exception"), std::string::npos) << errors[1];
}

TEST(SchedulerTest, TheSystemSchedulerLogsATaskThatThrowsAndRunsTheNextOne) {
  test::LogCapture capture;
  std::promise<void> ran;
  Scheduler::system()->schedule(Scheduler::Duration::zero(), [] { throw std::runtime_error("timer task"); });
  Scheduler::system()->schedule(Scheduler::Duration::zero(), [&] { ran.set_value(); });
  ASSERT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(capture.waitForContaining("Scheduler", "timer task"));
}

TEST(ThreadDispatchQueueTest, ADelayedTaskCanBeCancelledUntilItStarts) {
  auto scheduler = std::make_shared<ManualScheduler>();
  ThreadDispatchQueue queue("Cancel Thread", {.scheduler = scheduler});
  std::vector<std::string> order;  // written only on the worker
  auto held = std::make_shared<int>(0);

  // Cancelled while its delay runs: never runs, and what it holds is released at once.
  TimerHandle early = queue.asyncAfter(1.0, [&order, held] { order.push_back("early"); });
  EXPECT_TRUE(early.isPending());
  EXPECT_TRUE(early.cancel());
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(early.cancel());

  // Cancelled after its delay ran out, while it waits behind a busy worker.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  queue.async([released] { released.wait(); });
  TimerHandle queued = queue.asyncAfter(1.0, [&] { order.push_back("queued"); });
  TimerHandle kept = queue.asyncAfter(1.0, [&] { order.push_back("kept"); });
  scheduler->advance(1s);
  EXPECT_TRUE(queued.cancel());
  release.set_value();
  queue.sync([] {});
  EXPECT_EQ(order, (std::vector<std::string>{"kept"}));
  // Once run, there is nothing left to cancel.
  EXPECT_FALSE(kept.isPending());
  EXPECT_FALSE(kept.cancel());
  EXPECT_FALSE(TimerHandle().cancel());
}

TEST(SchedulerTest, ScheduleGivesAHandleThatCancelsAlsoFromAnotherTask) {
  auto scheduler = std::make_shared<ManualScheduler>();
  std::vector<std::string> ran;
  TimerHandle second;
  TimerHandle first = scheduler->schedule(1s, [&] {
    ran.push_back("first");
    EXPECT_FALSE(first.cancel());  // already running
    EXPECT_TRUE(second.cancel());
  });
  second = scheduler->schedule(2s, [&] { ran.push_back("second"); });
  scheduler->advance(5s);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

TEST(ThreadDispatchQueueTest, ExecutorAndDelayedTasksOutliveTheQueueHarmlessly) {
  auto scheduler = std::make_shared<ManualScheduler>();
  std::atomic<int> ran{0};
  Executor executor;
  {
    ThreadDispatchQueue queue("Short Life Thread", {.scheduler = scheduler});
    executor = queue.executor();
    std::promise<void> done;
    executor([&] {
      ++ran;
      done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    queue.asyncAfter(1.0, [&] { ++ran; });
  }
  executor([&] { ++ran; });
  scheduler->advance(2s);
  EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace orvanta
