#include "client/media/input/injected_input_log.h"

#include <gtest/gtest.h>

#include "platform/input/fake_input_monitor.h"

namespace orvanta {
namespace {

using Kind = platform::InputEvent::Kind;

// A key event carries `code` as its keycode, a button event as its button.
platform::InputEvent event(Kind kind, uint64_t time, int code, bool injected) {
  platform::InputEvent e;
  e.kind = kind;
  e.time = time;
  if (kind == Kind::keyPress || kind == Kind::keyRelease)
    e.keycode = static_cast<uint32_t>(code);
  else
    e.button = code;
  e.injected = injected;
  return e;
}

TEST(InjectedInputLogTest, MatchesInjectedButtonsByTimeButtonAndDirection) {
  auto monitor = std::make_shared<platform::FakeInputMonitor>();
  InjectedInputLog log(monitor);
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

// Keys and buttons are told apart: a key with the keycode of a button number is not that button.
TEST(InjectedInputLogTest, MatchesInjectedKeysByTimeKeycodeAndDirection) {
  auto monitor = std::make_shared<platform::FakeInputMonitor>();
  InjectedInputLog log(monitor);
  monitor->deliver(event(Kind::keyPress, 500, 65, true));
  monitor->deliver(event(Kind::keyRelease, 520, 65, true));
  monitor->deliver(event(Kind::keyPress, 600, 23, false));  // local Tab
  monitor->deliver(event(Kind::buttonPress, 700, 1, true));
  struct Case {
    uint64_t time;
    uint32_t keycode;
    bool pressed;
    bool injected;
  };
  const Case cases[] = {{500, 65, true, true},  {520, 65, false, true}, {500, 65, false, false},
                        {500, 23, true, false}, {600, 23, true, false}, {700, 1, true, false}};
  for (const auto& c : cases)
    EXPECT_EQ(log.wasInjectedKey(c.time, c.keycode, c.pressed), c.injected) << c.time << " " << c.keycode;
  EXPECT_TRUE(log.wasInjected(700, 1, true));
  EXPECT_FALSE(log.wasInjected(500, 65, true));
}

TEST(InjectedInputLogTest, KeepsOnlyRecentEventsAndCountsAllAsLocalWithoutAMonitor) {
  auto monitor = std::make_shared<platform::FakeInputMonitor>();
  InjectedInputLog log(monitor);
  for (uint64_t t = 0; t < 100; ++t)
    monitor->deliver(event(Kind::buttonPress, t, 1, true));
  EXPECT_FALSE(log.wasInjected(0, 1, true));
  EXPECT_TRUE(log.wasInjected(99, 1, true));

  auto broken = std::make_shared<platform::FakeInputMonitor>();
  broken->setStartSucceeds(false);
  InjectedInputLog unmonitored(broken);
  EXPECT_FALSE(unmonitored.monitoring());
  broken->deliver(event(Kind::buttonPress, 5, 1, true));
  EXPECT_FALSE(unmonitored.wasInjected(5, 1, true));
}

}  // namespace
}  // namespace orvanta
