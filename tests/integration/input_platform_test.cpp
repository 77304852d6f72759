#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input/injected_input.h"
#include "platform/input/input_injector.h"
#include "platform/input/input_monitor.h"
#include "platform/input/key_grab.h"
#include "platform/input/modifiers.h"
#include "platform/input/physical_input_grab.h"
#include "tests/integration/input_test_support.h"
#include "tests/support/eventually.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform {
namespace {

using orvanta::test::describe;
using orvanta::test::SecondMaster;
using orvanta::test::TestWindow;
using Strings = std::vector<std::string>;

class InputPlatformTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new orvanta::test::XvfbServer();
    setupError_ = new std::string(orvanta::test::startTwoMonitorServer(*server_));
  }
  static void TearDownTestSuite() {
    server_->stop();
    delete server_;
    delete setupError_;
  }
  void SetUp() override {
    if (!setupError_->empty())
      GTEST_FAIL() << *setupError_;
    window_ = std::make_unique<TestWindow>();
    ASSERT_TRUE(window_->ok());
    injector_ = makeX11InputInjector();
    ASSERT_NE(injector_, nullptr);
  }

  static orvanta::test::XvfbServer* server_;
  static std::string* setupError_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<InputInjector> injector_;
};

orvanta::test::XvfbServer* InputPlatformTest::server_ = nullptr;
std::string* InputPlatformTest::setupError_ = nullptr;

TEST_F(InputPlatformTest, InjectedInputReachesTheWindowAsXEvents) {
  using Mode = InputInjector::KeyMode;
  struct Case {
    const char* what;
    std::function<void(InputInjector&)> post;
    Strings expected;
  };
  const Case cases[] = {
      {"click at a root position",
       [](InputInjector& i) {
         i.moveTo(1450, 20);
         i.button(PointerButton::left, true);
         i.button(PointerButton::left, false);
       },
       {"button 1 down 1450,20", "button 1 up 1450,20"}},
      {"right and middle buttons",
       [](InputInjector& i) {
         i.button(PointerButton::right, true);
         i.button(PointerButton::right, false);
         i.button(PointerButton::middle, true);
         i.button(PointerButton::middle, false);
       },
       {"button 3 down 1450,20", "button 3 up 1450,20", "button 2 down 1450,20", "button 2 up 1450,20"}},
      {"three lines up, one right",
       [](InputInjector& i) { i.scroll(3, -1); },
       {"button 4 down 1450,20", "button 4 up 1450,20", "button 4 down 1450,20", "button 4 up 1450,20",
        "button 4 down 1450,20", "button 4 up 1450,20", "button 7 down 1450,20", "button 7 up 1450,20"}},
      {"a key as it is",
       [](InputInjector& i) {
         i.key(XK_Left, true, Mode::key);
         i.key(XK_Left, false, Mode::key);
       },
       {"press Left", "release Left"}},
      {"a shifted character gets Shift around it",
       [](InputInjector& i) {
         i.key(XK_A, true, Mode::character);
         i.key(XK_A, false, Mode::character);
       },
       {"press Shift_L", "press a +Shift", "release a +Shift", "release Shift_L +Shift"}},
      {"a shifted character under a held Shift gets none of its own",
       [](InputInjector& i) {
         i.key(XK_Shift_L, true, Mode::key);
         i.key(XK_exclam, true, Mode::character);
         i.key(XK_exclam, false, Mode::character);
         i.key(XK_Shift_L, false, Mode::key);
       },
       {"press Shift_L", "press 1 +Shift", "release 1 +Shift", "release Shift_L +Shift"}},
      {"Super held with a letter",
       [](InputInjector& i) {
         i.key(XK_Super_L, true, Mode::key);
         i.key(XK_a, true, Mode::key);
         i.key(XK_a, false, Mode::key);
         i.key(XK_Super_L, false, Mode::key);
       },
       {"press Super_L", "press a +Super", "release a +Super", "release Super_L +Super"}},
  };
  for (const auto& c : cases) {
    c.post(*injector_);
    EXPECT_EQ(describe(window_->take()), c.expected) << c.what;
  }

  // A keysym of no key goes through a spare keycode. The window reads the binding as it is when it reads the
  // events, so the press is read while the key is held.
  injector_->key(XK_eacute, true, InputInjector::KeyMode::character);
  EXPECT_EQ(describe(window_->take()), (Strings{"press eacute"}));
  injector_->key(XK_eacute, false, InputInjector::KeyMode::character);
  auto release = window_->take();
  ASSERT_EQ(release.size(), 1u);
  EXPECT_EQ(release[0].kind, orvanta::test::WindowEvent::Kind::keyRelease);
  // The spare keycode is unbound again.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(XKeysymToKeycode(display, XK_eacute), 0);
  XCloseDisplay(display);
  EXPECT_FALSE(injector_->key(0, true, InputInjector::KeyMode::key));
}

TEST_F(InputPlatformTest, ScrollIsCutAtTheClickLimit) {
  injector_->scroll(-5000, 0);
  auto events = describe(window_->take());
  EXPECT_EQ(events.size(), 2u * InputInjector::maxScrollClicks);
  EXPECT_EQ(events.front().rfind("button 5 down", 0), 0u) << events.front();
}

TEST_F(InputPlatformTest, MonitorMarksCoreXTestInjectedAndTheSecondMasterLocal) {
  SecondMaster local;
  ASSERT_TRUE(local.ok());
  std::mutex lock;
  std::vector<InputEvent> seen;
  auto monitor = makeX11InputMonitor();
  ASSERT_TRUE(monitor->start([&](const InputEvent& event) {
    std::lock_guard<std::mutex> guard(lock);
    seen.push_back(event);
  }));
  auto injected = queryInjectedDeviceIds();
  ASSERT_GT(injected.pointer, 0);
  ASSERT_GT(injected.keyboard, 0);
  EXPECT_FALSE(injected.contains(local.pointerSource()));

  injector_->moveTo(100, 200);
  injector_->button(PointerButton::left, true);
  injector_->button(PointerButton::left, false);
  injector_->key(XK_b, true, InputInjector::KeyMode::key);
  injector_->key(XK_b, false, InputInjector::KeyMode::key);
  local.click(300, 400, 3);
  local.key(XK_c);

  auto pressesOf = [&](InputEvent::Kind kind) {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<InputEvent> out;
    for (const auto& e : seen)
      if (e.kind == kind)
        out.push_back(e);
    return out;
  };
  ASSERT_TRUE(orvanta::test::eventually([&] {
    return pressesOf(InputEvent::Kind::buttonPress).size() >= 2 &&
           pressesOf(InputEvent::Kind::keyPress).size() >= 2;
  }));
  monitor->stop();

  auto buttons = pressesOf(InputEvent::Kind::buttonPress);
  EXPECT_EQ(buttons[0].button, 1);
  EXPECT_TRUE(buttons[0].injected);
  EXPECT_EQ(buttons[0].sourceDevice, injected.pointer);
  EXPECT_TRUE(buttons[0].hasPosition);
  EXPECT_EQ(buttons[0].rootX, 100);
  EXPECT_EQ(buttons[0].rootY, 200);
  EXPECT_EQ(buttons[1].button, 3);
  EXPECT_FALSE(buttons[1].injected);
  EXPECT_EQ(buttons[1].sourceDevice, local.pointerSource());
  EXPECT_EQ(buttons[1].rootX, 300);

  auto keys = pressesOf(InputEvent::Kind::keyPress);
  EXPECT_EQ(keys[0].keysym, static_cast<uint32_t>(XK_b));
  EXPECT_TRUE(keys[0].injected);
  EXPECT_EQ(keys[1].keysym, static_cast<uint32_t>(XK_c));
  EXPECT_FALSE(keys[1].injected);
  EXPECT_GT(keys[0].time, 0u);
}

// The extension libraries keep each connection's data in lists shared by every connection of the process, and
// XInput's list goes altogether with the last connection that used it: a connection closing on one thread
// while another thread's own connection was inside an XInput call (a monitor starting, a query of the device
// ids) made that call read freed memory. Here connections open, use XInput and close on several threads at
// once while the injector's XTEST connection posts motion, which the monitors started on the way read.
TEST_F(InputPlatformTest, ExtensionCallsSurviveConnectionsClosingOnOtherThreads) {
  const InjectedDeviceIds expected = queryInjectedDeviceIds();
  ASSERT_GT(expected.pointer, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> wrongAnswers{0};
  std::atomic<int> failedStarts{0};
  std::atomic<int> motions{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&] {
      while (!stop)
        if (queryInjectedDeviceIds() != expected)
          ++wrongAnswers;
    });
  }
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      while (!stop) {
        auto monitor = makeX11InputMonitor();
        if (!monitor->start([&](const InputEvent& event) {
              if (event.kind == InputEvent::Kind::motion)
                ++motions;
            }))
          ++failedStarts;
        monitor->sync();
        monitor->stop();
      }
    });
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    injector_->moveTo(100 + step % 800, 300);
  stop = true;
  for (auto& thread : threads)
    thread.join();

  EXPECT_EQ(wrongAnswers, 0);
  EXPECT_EQ(failedStarts, 0);
  EXPECT_GT(motions, 0);
}

TEST_F(InputPlatformTest, GrabHoldsBackLocalInputWhileInjectedInputFlows) {
  SecondMaster local;
  ASSERT_TRUE(local.ok());
  auto grab = makeX11PhysicalInputGrab();
  ASSERT_NE(grab, nullptr);
  std::atomic<int> grabbedKeys{0};
  ASSERT_TRUE(grab->grab([&](const InputEvent& event) {
    if (event.kind == InputEvent::Kind::keyPress && event.keysym == XK_q)
      ++grabbedKeys;
  }));
  EXPECT_TRUE(grab->grabbed());

  local.click(50, 60);
  injector_->moveTo(70, 80);
  injector_->button(PointerButton::left, true);
  injector_->button(PointerButton::left, false);
  local.key(XK_q);
  EXPECT_EQ(describe(window_->take()), (Strings{"button 1 down 70,80", "button 1 up 70,80"}));
  EXPECT_TRUE(orvanta::test::eventually([&] { return grabbedKeys == 1; }));

  grab->release();
  EXPECT_FALSE(grab->grabbed());
  local.click(50, 60);
  EXPECT_EQ(describe(window_->take()), (Strings{"button 1 down 50,60", "button 1 up 50,60"}));
}

TEST_F(InputPlatformTest, DevicesAddedWhileGrabbedAreHeldBackTooAndTheMonitorStillSeesThem) {
  auto grab = makeX11PhysicalInputGrab();
  ASSERT_NE(grab, nullptr);
  ASSERT_TRUE(grab->grab([](const InputEvent&) {}));
  std::atomic<int> localPresses{0};
  auto monitor = makeX11InputMonitor();
  ASSERT_TRUE(monitor->start([&](const InputEvent& event) {
    if (event.kind == InputEvent::Kind::buttonPress && !event.injected)
      ++localPresses;
  }));

  SecondMaster local;  // plugged in while the grab is held
  ASSERT_TRUE(local.ok());
  // The grab takes the new devices as the hierarchy notice reaches it: until then a click may still pass.
  ASSERT_TRUE(orvanta::test::eventually([&] {
    window_->take();
    local.click(5, 5);
    return window_->take().empty();
  }));
  int before = localPresses;
  local.click(6, 6);
  EXPECT_TRUE(window_->take().empty());
  EXPECT_TRUE(orvanta::test::eventually([&] { return localPresses > before; }))
      << "raw events reach the monitor during the grab";
  monitor->stop();
}

TEST_F(InputPlatformTest, AKilledGrabbingProcessLeavesTheDevicesUsable) {
  SecondMaster local;
  ASSERT_TRUE(local.ok());
  orvanta::test::ChildProcess helper;
  ASSERT_TRUE(helper.start({ORVANTA_INPUT_GRAB_HELPER}));
  ASSERT_EQ(helper.readLine(std::chrono::seconds(30)), std::optional<std::string>("grabbed"));
  local.click(10, 10);
  EXPECT_TRUE(window_->take().empty()) << "the helper holds the devices";

  kill(helper.pid(), SIGKILL);
  helper.stop();
  // The server drops the grabs as it notices the closed connection.
  std::vector<orvanta::test::WindowEvent> events;
  ASSERT_TRUE(orvanta::test::eventually([&] {
    local.click(20, 30);
    auto taken = window_->take();
    events.insert(events.end(), taken.begin(), taken.end());
    return !describe(events).empty();
  }));
  EXPECT_EQ(describe(events).front(), "button 1 down 20,30");
}

class KeyGrabTest : public InputPlatformTest {
 protected:
  void pressCombination() {
    injector_->key(XK_Super_L, true, InputInjector::KeyMode::key);
    injector_->key(XK_Escape, true, InputInjector::KeyMode::key);
    injector_->key(XK_Escape, false, InputInjector::KeyMode::key);
    injector_->key(XK_Super_L, false, InputInjector::KeyMode::key);
  }
  void toggleNumLock() {
    injector_->key(XK_Num_Lock, true, InputInjector::KeyMode::key);
    injector_->key(XK_Num_Lock, false, InputInjector::KeyMode::key);
  }

  const KeyCombination superEscape_{XK_Escape, modifier::super};
};

TEST_F(KeyGrabTest, FiresOncePerPressWithNumLockOffAndOnAndStopsWhenReleased) {
  std::mutex lock;
  std::vector<bool> calls;
  auto made = makeX11KeyGrab(superEscape_, [&](bool pressed) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(pressed);
  });
  ASSERT_TRUE(made) << made.error().message;
  auto grab = *std::move(made);
  auto count = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return calls.size();
  };

  pressCombination();
  ASSERT_TRUE(orvanta::test::eventually([&] { return count() == 2; }));
  toggleNumLock();
  pressCombination();
  ASSERT_TRUE(orvanta::test::eventually([&] { return count() == 4; }));
  toggleNumLock();
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));
  }
  // Escape alone is not the combination: it reaches the focused window.
  window_->take();
  injector_->key(XK_Escape, true, InputInjector::KeyMode::key);
  injector_->key(XK_Escape, false, InputInjector::KeyMode::key);
  EXPECT_EQ(describe(window_->take()), (Strings{"press Escape", "release Escape"}));

  grab.reset();
  pressCombination();
  EXPECT_EQ(describe(window_->take()), (Strings{"press Super_L", "press Escape +Super",
                                                "release Escape +Super", "release Super_L +Super"}));
  EXPECT_EQ(count(), 4u);
}

TEST_F(KeyGrabTest, ACombinationHeldByAnotherClientIsRefused) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_Escape), Mod4Mask, DefaultRootWindow(other), False,
           GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  auto refused = makeX11KeyGrab(superEscape_, [](bool) {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the combination is held by another client");

  XCloseDisplay(other);
  auto made = makeX11KeyGrab(superEscape_, [](bool) {});
  EXPECT_TRUE(made) << made.error().message;
}

}  // namespace
}  // namespace platform
