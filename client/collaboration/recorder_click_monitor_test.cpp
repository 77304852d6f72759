#include "client/collaboration/recorder_click_monitor.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input/fake_input_monitor.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Kind = platform::InputEvent::Kind;

platform::InputEvent button(Kind kind, int number, int x, int y, bool injected = false) {
  platform::InputEvent event;
  event.kind = kind;
  event.button = number;
  event.hasPosition = true;
  event.rootX = x;
  event.rootY = y;
  event.injected = injected;
  return event;
}

TEST(RecordedClickTest, ButtonsTypesMarkersAndTheBottomLeftOrigin) {
  // Primary monitor 1440x1080 at (1440, 0) of a wider root: its bottom edge is root y 1080.
  const PrimaryMonitorOrigin primary{.left = 1440, .bottom = 1080};
  struct Case {
    const char* name;
    platform::InputEvent event;
    bool onOwnWindow;
    std::optional<RecordedClick> expected;
  };
  platform::InputEvent noPosition = button(Kind::buttonPress, 1, 10, 10);
  noPosition.hasPosition = false;
  const Case cases[] = {
      {"left down, own", button(Kind::buttonPress, 1, 1540, 30), true, RecordedClick{true, 1, 100, 1050, 0}},
      {"left up, injected", button(Kind::buttonRelease, 1, 1540, 30, true), false,
       RecordedClick{false, 2, 100, 1050, 1}},
      {"right down", button(Kind::buttonPress, 3, 1440, 1080), false, RecordedClick{false, 3, 0, 0, 0}},
      {"right up, left of the primary", button(Kind::buttonRelease, 3, 20, 0), false,
       RecordedClick{false, 4, -1420, 1080, 0}},
      {"middle button", button(Kind::buttonPress, 2, 1500, 10), false, std::nullopt},
      {"wheel", button(Kind::buttonPress, 4, 1500, 10), false, std::nullopt},
      {"motion", button(Kind::motion, 0, 1500, 10), false, std::nullopt},
      {"key", button(Kind::keyPress, 0, 1500, 10), false, std::nullopt},
      {"no position", noPosition, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto click = recordedClick(c.event, c.onOwnWindow, primary);
    ASSERT_EQ(click.has_value(), c.expected.has_value());
    if (!click)
      continue;
    EXPECT_EQ(click->isLocal, c.expected->isLocal);
    EXPECT_EQ(click->eventType, c.expected->eventType);
    EXPECT_DOUBLE_EQ(click->x, c.expected->x);
    EXPECT_DOUBLE_EQ(click->y, c.expected->y);
    EXPECT_EQ(click->marker, c.expected->marker);
  }
}

// Windows by the x coordinate they start at: a point belongs to the nearest start at or left of it.
class FakePointerWindows final : public platform::PointerWindows {
 public:
  std::optional<pid_t> processAt(int rootX, int) override {
    std::lock_guard<std::mutex> guard(lock_);
    ++asked;
    auto at = owners.upper_bound(rootX);
    if (at == owners.begin())
      return std::nullopt;
    return std::prev(at)->second;
  }
  std::map<int, pid_t> owners;
  int asked = 0;

 private:
  std::mutex lock_;
};

struct Fixture {
  std::shared_ptr<platform::FakeInputMonitor> monitor = std::make_shared<platform::FakeInputMonitor>();
  std::shared_ptr<FakePointerWindows> windows = std::make_shared<FakePointerWindows>();
  int made = 0;

  EnhancedLoggingController::ClickMonitor clickMonitor() {
    windows->owners = {{0, 42}, {500, 7}};  // ours left of 500, another program's from there
    return recorderClickMonitor(RecorderClickSources{
        .makeMonitor = [this]() -> std::unique_ptr<platform::InputMonitor> {
          ++made;
          // The fixture keeps the fake; the monitor handed over forwards to it.
          struct Forward final : platform::InputMonitor {
            std::shared_ptr<platform::FakeInputMonitor> target;
            bool start(Callback callback) override { return target->start(std::move(callback)); }
            void sync() override { target->sync(); }
            void stop() override { target->stop(); }
          };
          auto forward = std::make_unique<Forward>();
          forward->target = monitor;
          return forward;
        },
        .windows = windows,
        .primaryMonitor = [] { return PrimaryMonitorOrigin{.left = 0, .bottom = 1080}; },
        .ownProcess = 42,
    });
  }
};

TEST(RecorderClickMonitorTest, ClicksOnOwnAndForeignWindowsUntilTheHandleGoes) {
  Fixture fixture;
  std::vector<RecordedClick> clicks;
  auto handle = fixture.clickMonitor()([&](const RecordedClick& click) { clicks.push_back(click); });
  ASSERT_TRUE(fixture.monitor->running());

  fixture.monitor->deliver(button(Kind::buttonPress, 1, 100, 80));          // our window
  fixture.monitor->deliver(button(Kind::buttonRelease, 1, 600, 80, true));  // the other program's
  fixture.monitor->deliver(button(Kind::motion, 0, 600, 80));
  fixture.monitor->deliver(button(Kind::keyPress, 0, 600, 80));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_TRUE(clicks[0].isLocal);
  EXPECT_EQ(clicks[0].eventType, 1u);
  EXPECT_EQ(clicks[0].marker, 0);
  EXPECT_DOUBLE_EQ(clicks[0].y, 1000);
  EXPECT_FALSE(clicks[1].isLocal);
  EXPECT_EQ(clicks[1].eventType, 2u);
  EXPECT_EQ(clicks[1].marker, 1);
  // Only button events cost a look-up of the window.
  EXPECT_EQ(fixture.windows->asked, 2);

  handle.reset();
  EXPECT_FALSE(fixture.monitor->running());
  fixture.monitor->deliver(button(Kind::buttonPress, 1, 100, 80));
  EXPECT_EQ(clicks.size(), 2u);
}

TEST(RecorderClickMonitorTest, AMonitorThatCannotStartIsLoggedAndWatchesNothing) {
  Fixture fixture;
  fixture.monitor->setStartSucceeds(false);
  test::LogCapture capture;
  auto handle = fixture.clickMonitor()([](const RecordedClick&) { FAIL() << "no click expected"; });
  EXPECT_NE(handle, nullptr);
  EXPECT_TRUE(capture.waitFor("Enhanced Logging Service",
                              "The input monitor did not start: clicks are not recorded"));

  auto none = recorderClickMonitor(RecorderClickSources{})([](const RecordedClick&) {});
  EXPECT_NE(none, nullptr);
  EXPECT_TRUE(capture.waitFor("Enhanced Logging Service", "No input monitor: clicks are not recorded"));
}

}  // namespace
}  // namespace orvanta
