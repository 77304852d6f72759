#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

#include "base/thread_dispatch_queue.h"
#include "client/media/input/hot_key.h"
#include "client/media/input/hot_keys_controller.h"
#include "client/media/input/modifier_flags.h"
#include "client/media/input/ovio.h"
#include "client/media/input/rc_keyboard_event.h"
#include "client/media/input/rc_mouse_event.h"
#include "client/media/input/rc_text_event.h"
#include "platform/input/input_injector.h"
#include "platform/x11/display_list.h"
#include "tests/integration/input_test_support.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvanta {
namespace {

using test::describe;
using Strings = std::vector<std::string>;

// The remote-control loop's side of key commands: the technician's held names.
struct Loop final : RCKeyboardEventDelegate {
  void agentClickedPrivacyCurtainDismissCombintaion() override {}
  void insertModifier(const std::string& name) override { modifiers.insert(name); }
  void removeModifier(const std::string& name) override { modifiers.erase(name); }
  std::set<std::string> modifiers;
};

class InputCommandsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test::XvfbServer();
    setupError_ = new std::string(test::startTwoMonitorServer(*server_));
  }
  static void TearDownTestSuite() {
    server_->stop();
    delete server_;
    delete setupError_;
  }
  void SetUp() override {
    if (!setupError_->empty())
      GTEST_FAIL() << *setupError_;
    window_ = std::make_unique<test::TestWindow>();
    ASSERT_TRUE(window_->ok());
    input_ = OVIO::makeOnXServer();
    for (const auto& display : platform::makeX11DisplayList()->displays())
      if (display.name == "RIGHT")
        right_ = display.id;
    ASSERT_NE(right_, 0u);
  }

  void key(bool down, const std::string& name) {
    std::unique_ptr<RCKeyboardEvent> event;
    if (down)
      event = std::make_unique<RCKeyDownEvent>(0, name);
    else
      event = std::make_unique<RCKeyUpEvent>(0, name);
    event->delegate = loop_;
    event->execute(*input_, modifierFlags(loop_->modifiers));
  }

  static test::XvfbServer* server_;
  static std::string* setupError_;
  std::unique_ptr<test::TestWindow> window_;
  uint32_t right_ = 0;
  std::shared_ptr<Loop> loop_ = std::make_shared<Loop>();
  std::shared_ptr<OVIO> input_;
};

test::XvfbServer* InputCommandsTest::server_ = nullptr;
std::string* InputCommandsTest::setupError_ = nullptr;

TEST_F(InputCommandsTest, RemoteControlCommandsReachAWindowAsTheExpectedEvents) {
  struct Case {
    const char* what;
    std::function<void()> run;
    Strings expected;
  };
  const Case cases[] = {
      {"left down and up at (10, 20) on the display at (1440, 0)",
       [&] {
         RCMouseLeftDownEvent(10, 20).execute(*input_, right_, 0);
         RCMouseLeftUpEvent(10, 20).execute(*input_, right_, 0);
       },
       {"button 1 down 1450,20", "button 1 up 1450,20"}},
      {"a double click",
       [&] { RCMouseLeftDoubleClickEvent(30, 40).execute(*input_, right_, 0); },
       {"button 1 down 1470,40", "button 1 up 1470,40", "button 1 down 1470,40", "button 1 up 1470,40"}},
      {"wheel dy -3 at the current pointer",
       [&] { RCMouseWheelEvent(0, 0, 0, -3).execute(*input_, right_, 0); },
       {"button 4 down 1470,40", "button 4 up 1470,40", "button 4 down 1470,40", "button 4 up 1470,40",
        "button 4 down 1470,40", "button 4 up 1470,40"}},
      {"middle and right buttons",
       [&] {
         RCMouseMiddleDownEvent(1, 2).execute(*input_, right_, 0);
         RCMouseMiddleUpEvent(1, 2).execute(*input_, right_, 0);
         RCMouseRightDownEvent(1, 2).execute(*input_, right_, 0);
         RCMouseRightUpEvent(1, 2).execute(*input_, right_, 0);
       },
       {"button 2 down 1441,2", "button 2 up 1441,2", "button 3 down 1441,2", "button 3 up 1441,2"}},
      {"ArrowLeft",
       [&] {
         key(true, "ArrowLeft");
         key(false, "ArrowLeft");
       },
       {"press Left", "release Left"}},
      {"a with meta held",
       [&] {
         key(true, "Meta");
         key(true, "a");
         key(false, "a");
         key(false, "Meta");
       },
       {"press Super_L", "press a +Super", "release a +Super", "release Super_L +Super"}},
      {"the text Hi!",
       [&] { RCTextEvent("Hi!").execute(*input_); },
       {"press Shift_L", "press h +Shift", "release h +Shift", "release Shift_L +Shift", "press i",
        "release i", "press Shift_L", "press 1 +Shift", "release 1 +Shift", "release Shift_L +Shift"}},
      {"an unknown key name",
       [&] {
         key(true, "NoSuchKey");
         key(false, "NoSuchKey");
       },
       {}},
  };
  for (const auto& c : cases) {
    c.run();
    EXPECT_EQ(describe(window_->take()), c.expected) << c.what;
  }
}

TEST_F(InputCommandsTest, SuperEscapeHotKeyFiresOncePerPressAndStopsWhenReleased) {
  auto main = std::make_shared<ThreadDispatchQueue>("Test Main");
  auto controller = std::make_shared<HotKeysController>(
      platform::makeX11KeyGrab, [main](std::function<void()> task) { main->async(std::move(task)); });
  std::atomic<int> presses{0};
  std::atomic<int> releases{0};
  auto hotKey = std::make_unique<HotKey>(
      KeyCombo{53, KeyCombo::commandKey}, [&] { ++presses; }, [&] { ++releases; }, controller);
  auto injector = platform::makeX11InputInjector();
  auto press = [&](uint32_t keysym) {
    injector->key(keysym, true, platform::InputInjector::KeyMode::key);
    injector->key(keysym, false, platform::InputInjector::KeyMode::key);
  };
  auto superEscape = [&] {
    injector->key(XK_Super_L, true, platform::InputInjector::KeyMode::key);
    press(XK_Escape);
    injector->key(XK_Super_L, false, platform::InputInjector::KeyMode::key);
  };

  superEscape();
  ASSERT_TRUE(test::eventually([&] { return presses == 1 && releases == 1; }));
  press(XK_Num_Lock);
  superEscape();
  ASSERT_TRUE(test::eventually([&] { return presses == 2 && releases == 2; }));
  press(XK_Num_Lock);

  hotKey.reset();
  window_->take();
  superEscape();
  EXPECT_EQ(describe(window_->take()), (Strings{"press Super_L", "press Escape +Super",
                                                "release Escape +Super", "release Super_L +Super"}));
  main->sync([] {});
  EXPECT_EQ(presses, 2);
}

TEST_F(InputCommandsTest, AHotKeyHeldByAnotherClientFailsWithTheErrorLine) {
  test::LogCapture capture;
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_Escape), Mod4Mask, DefaultRootWindow(other), False,
           GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  auto controller = std::make_shared<HotKeysController>(platform::makeX11KeyGrab,
                                                        [](std::function<void()> task) { task(); });
  HotKey hotKey(
      KeyCombo{53, KeyCombo::commandKey}, [] {}, nullptr, controller);
  EXPECT_TRUE(capture.waitFor("HotKeysController", "Registering hotkey 'Orvanta.HotKey' failed."));
  XCloseDisplay(other);
}

}  // namespace
}  // namespace orvanta
