#include "client/control/application/application_termination.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

class ApplicationTerminationTest : public ::testing::Test {
 protected:
  void TearDown() override { ApplicationTermination::setHandler({}); }
};

TEST_F(ApplicationTerminationTest, RequestWithoutHandlerDoesNothing) {
  ApplicationTermination::request("test");
}

// A log must say why the client ended: the requester's reason is logged whether a handler runs or not.
TEST_F(ApplicationTerminationTest, EveryRequestLogsItsReason) {
  test::LogCapture capture;
  int calls = 0;
  ApplicationTermination::setHandler([&] { ++calls; });
  ApplicationTermination::request("the session is over");
  ApplicationTermination::setHandler({});
  ApplicationTermination::request("nobody listens");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(capture.waitFor("Application", "Termination requested: the session is over"));
  EXPECT_TRUE(capture.waitFor("Application", "Termination requested: nobody listens"));
  EXPECT_TRUE(capture.waitFor("Application", "Termination requested but no termination handler is set"));
}

TEST_F(ApplicationTerminationTest, RequestRunsTheLatestHandler) {
  int first = 0;
  int second = 0;
  ApplicationTermination::setHandler([&] { ++first; });
  ApplicationTermination::request("test");
  ApplicationTermination::setHandler([&] { ++second; });
  ApplicationTermination::request("test");
  ApplicationTermination::request("test");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(ApplicationTerminationTest, HandlerMayClearItselfWithoutDeadlock) {
  int calls = 0;
  ApplicationTermination::setHandler([&] {
    ++calls;
    ApplicationTermination::setHandler({});
  });
  ApplicationTermination::request("test");
  ApplicationTermination::request("test");
  EXPECT_EQ(calls, 1);
}

TEST_F(ApplicationTerminationTest, ConcurrentRequestsAndReplacementsAreSafe) {
  std::atomic<int> calls{0};
  ApplicationTermination::setHandler([&] { ++calls; });
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 100; ++j) {
        ApplicationTermination::request("test");
      }
    });
  }
  threads.emplace_back([&] {
    for (int j = 0; j < 100; ++j) {
      ApplicationTermination::setHandler([&] { ++calls; });
    }
  });
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(calls.load(), 400);
}

}  // namespace
}  // namespace orvanta
