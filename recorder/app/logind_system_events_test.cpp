#include "recorder/app/logind_system_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>

#include "platform/ipc/fake_bus.h"

namespace kestrix {
namespace {

namespace ipc = platform::ipc;

TEST(LogindSystemEventsTest, SleepWakeAndPowerOffComeFromTheSystemsLoginManagerOnly) {
  using Kind = SystemEvent::Kind;
  struct Case {
    const char* member;
    bool argument;
    uid_t sender;
    std::vector<Kind> expected;
  };
  const Case cases[] = {
      {"PrepareForSleep", true, 0, {Kind::willSleep}},
      {"PrepareForSleep", false, 0, {Kind::didWake}},
      {"PrepareForShutdown", true, 0, {Kind::willPowerOff}},
      // A cancelled shutdown announces nothing.
      {"PrepareForShutdown", false, 0, {}},
      {"SessionNew", true, 0, {}},
      // Anyone but root could claim the machine sleeps.
      {"PrepareForSleep", true, 1000, {}},
  };
  for (const auto& test : cases) {
    auto hub = ipc::FakeBusHub::make();
    auto recorderBus = hub->connect({getuid(), 10});
    auto sender = hub->connect({test.sender, 20});
    LogindSystemEvents events(recorderBus);
    std::mutex lock;
    std::vector<Kind> seen;
    auto subscription = events.subscribe([&](const SystemEvent& event) {
      std::lock_guard guard(lock);
      seen.push_back(event.kind);
    });
    sender->emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", test.member,
                       {ipc::BusValue::boolean(test.argument)});
    // A wrongly typed signal is ignored.
    sender->emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", test.member,
                       {ipc::BusValue::string("yes")});
    hub->drain();
    std::lock_guard guard(lock);
    EXPECT_EQ(seen, test.expected) << test.member << " " << test.argument << " from uid " << test.sender;
  }
}

TEST(LogindSystemEventsTest, NothingArrivesOnceTheSubscriptionEnds) {
  auto hub = ipc::FakeBusHub::make();
  auto recorderBus = hub->connect({getuid(), 10});
  auto logind = hub->connect({0, 1});
  LogindSystemEvents events(recorderBus);
  std::atomic<int> count{0};
  auto subscription = events.subscribe([&](const SystemEvent&) { ++count; });
  subscription.reset();
  logind->emitSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                     {ipc::BusValue::boolean(true)});
  hub->drain();
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace kestrix
