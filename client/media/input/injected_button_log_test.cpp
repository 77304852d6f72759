#include "client/media/input/injected_button_log.h"

#include <gtest/gtest.h>

#include "platform/input/fake_input_monitor.h"

namespace orvanta {
namespace {

using Kind = platform::InputEvent::Kind;

platform::InputEvent event(Kind kind, uint64_t time, int button, bool injected) {
  platform::InputEvent e;
  e.kind = kind;
  e.time = time;
  e.button = button;
  e.injected = injected;
  return e;
}

TEST(InjectedButtonLogTest, MatchesInjectedButtonsByTimeButtonAndDirection) {
  auto monitor = std::make_shared<platform::FakeInputMonitor>();
  InjectedButtonLog log(monitor);
  ASSERT_TRUE(log.monitoring());
  monitor->deliver(event(Kind::buttonPress, 1000, 1, true));
  monitor->deliver(event(Kind::buttonRelease, 1005, 1, true));
  monitor->deliver(event(Kind::buttonPress, 2000, 1, false));  // local
  monitor->deliver(event(Kind::keyPress, 3000, 0, true));
  struct Case {
    uint64_t time;
    int button;
    bool pressed;
    bool injected;
  };
  const Case cases[] = {{1000, 1, true, true},  {1005, 1, false, true}, {1000, 1, false, false},
                        {1000, 3, true, false}, {1001, 1, true, false}, {2000, 1, true, false},
                        {3000, 0, true, false}};
  for (const auto& c : cases)
    EXPECT_EQ(log.wasInjected(c.time, c.button, c.pressed), c.injected) << c.time << " " << c.button;
  EXPECT_EQ(monitor->syncs(), 5) << "every miss brings the monitor up to date first";
}

TEST(InjectedButtonLogTest, KeepsOnlyRecentEventsAndCountsAllAsLocalWithoutAMonitor) {
  auto monitor = std::make_shared<platform::FakeInputMonitor>();
  InjectedButtonLog log(monitor);
  for (uint64_t t = 0; t < 100; ++t)
    monitor->deliver(event(Kind::buttonPress, t, 1, true));
  EXPECT_FALSE(log.wasInjected(0, 1, true));
  EXPECT_TRUE(log.wasInjected(99, 1, true));

  auto broken = std::make_shared<platform::FakeInputMonitor>();
  broken->setStartSucceeds(false);
  InjectedButtonLog unmonitored(broken);
  EXPECT_FALSE(unmonitored.monitoring());
  broken->deliver(event(Kind::buttonPress, 5, 1, true));
  EXPECT_FALSE(unmonitored.wasInjected(5, 1, true));
}

}  // namespace
}  // namespace orvanta
