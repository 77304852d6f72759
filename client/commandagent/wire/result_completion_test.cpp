#include "client/commandagent/wire/result_completion.h"

#include <gtest/gtest.h>

#include "base/manual_scheduler.h"

namespace orvanta {
namespace {

using std::chrono::milliseconds;

TEST(ResultCompletionTest, RunsOnceWhicheverComesFirst) {
  struct Case {
    const char* name;
    milliseconds acknowledgedAfter;  // negative: never
    milliseconds completedAt;
  };
  const Case cases[] = {
      {"acknowledged at once", milliseconds(0), milliseconds(0)},
      {"acknowledged before the time-out", milliseconds(2999), milliseconds(2999)},
      {"acknowledged late: completed at 3.0 s", milliseconds(4000), milliseconds(3000)},
      {"never acknowledged", milliseconds(-1), milliseconds(3000)},
  };
  for (const auto& c : cases) {
    auto scheduler = std::make_shared<ManualScheduler>();
    int runs = 0;
    milliseconds ranAt{-1};
    milliseconds elapsed{0};
    const auto t0 = scheduler->now();
    std::weak_ptr<ResultCompletion> weak;
    {
      auto completion = ResultCompletion::start(scheduler, [&] {
        ++runs;
        ranAt = std::chrono::duration_cast<milliseconds>(scheduler->now() - t0);
      });
      weak = completion;
      for (; elapsed <= milliseconds(6000); elapsed += milliseconds(1)) {
        if (elapsed == c.acknowledgedAfter) {
          EXPECT_EQ(completion->acknowledge(), elapsed < ResultCompletion::timeout) << c.name;
        }
        scheduler->advance(milliseconds(1));
      }
      EXPECT_TRUE(completion->hasCompleted()) << c.name;
      EXPECT_FALSE(completion->acknowledge()) << c.name;
    }
    EXPECT_EQ(runs, 1) << c.name;
    EXPECT_EQ(ranAt, c.completedAt) << c.name;
    // Nothing keeps the completion alive once it ran.
    EXPECT_TRUE(weak.expired()) << c.name;
  }
}

}  // namespace
}  // namespace orvanta
