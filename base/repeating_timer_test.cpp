#include "base/repeating_timer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"

namespace orvanta {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RepeatingTimerTest, RunsOnceEveryIntervalFromItsStartUntilCancelled) {
  auto scheduler = std::make_shared<ManualScheduler>();
  int runs = 0;
  auto timer = RepeatingTimer::start(scheduler, seconds(5), [&] { ++runs; });
  scheduler->advance(milliseconds(4999));
  EXPECT_EQ(runs, 0);
  scheduler->advance(milliseconds(1));
  EXPECT_EQ(runs, 1);
  scheduler->advance(seconds(12));
  EXPECT_EQ(runs, 3) << "at 10 s and 15 s";
  timer->cancel();
  scheduler->advance(seconds(60));
  EXPECT_EQ(runs, 3);
}

TEST(RepeatingTimerTest, ReleasingTheLastOwnerCancels) {
  auto scheduler = std::make_shared<ManualScheduler>();
  int runs = 0;
  auto timer = RepeatingTimer::start(scheduler, seconds(1), [&] { ++runs; });
  timer.reset();
  scheduler->advance(seconds(10));
  EXPECT_EQ(runs, 0);
}

// The pending run must not keep the timer's state, and through it the scheduler, alive: a scheduler nobody
// advances again would otherwise never be freed (a leak in every test with a manual scheduler).
TEST(RepeatingTimerTest, AReleasedTimerKeepsNeitherItsSchedulerNorItsAction) {
  auto scheduler = std::make_shared<ManualScheduler>();
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<ManualScheduler> schedulerWatch = scheduler;
  std::weak_ptr<int> actionWatch = captured;
  auto timer = RepeatingTimer::start(scheduler, seconds(1), [captured] { ++*captured; });
  captured.reset();
  scheduler->advance(seconds(1));
  timer.reset();
  scheduler.reset();
  EXPECT_TRUE(schedulerWatch.expired());
  EXPECT_TRUE(actionWatch.expired());
}

TEST(RepeatingTimerTest, CancelFromInsideTheActionStopsLaterRuns) {
  auto scheduler = std::make_shared<ManualScheduler>();
  int runs = 0;
  std::shared_ptr<RepeatingTimer> timer;
  timer = RepeatingTimer::start(scheduler, seconds(1), [&] {
    if (++runs == 2)
      timer->cancel();
  });
  scheduler->advance(seconds(10));
  EXPECT_EQ(runs, 2);
}

TEST(RepeatingTimerTest, OnTheSystemSchedulerNoRunFollowsCancel) {
  std::mutex mutex;
  std::condition_variable changed;
  int runs = 0;
  auto timer = RepeatingTimer::start(Scheduler::system(), milliseconds(1), [&] {
    std::lock_guard lock(mutex);
    ++runs;
    changed.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, seconds(30), [&] { return runs >= 3; }));
  }
  timer->cancel();
  int runsAtCancel;
  {
    std::lock_guard lock(mutex);
    runsAtCancel = runs;
  }
  // The system scheduler's real time is under test: twenty periods in which a run must not come.
  std::this_thread::sleep_for(milliseconds(20));
  std::lock_guard lock(mutex);
  EXPECT_EQ(runs, runsAtCancel) << "no run after cancel returned";
}

}  // namespace
}  // namespace orvanta
