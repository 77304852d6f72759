#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/integration/x11_test_support.h"

// Xlib last: its macros clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

namespace orvanta::test {

// One event a test window received, reduced to what the tests compare.
struct WindowEvent {
  enum class Kind { keyPress, keyRelease, buttonPress, buttonRelease, motion };
  Kind kind;
  unsigned long keysym = 0;  // key events: the keysym of the key's first level
  unsigned button = 0;
  int rootX = 0;
  int rootY = 0;
  unsigned state = 0;  // modifier and button state before the event
  unsigned long time = 0;
};
std::string describe(const WindowEvent& event);  // "press a +Super", "button 1 down 1450,20", ...
std::vector<std::string> describe(const std::vector<WindowEvent>& events, bool withMotion = false);

// A window covering the whole screen that has the input focus and records every key, button and motion
// event it receives, on a connection of its own.
class TestWindow final {
 public:
  TestWindow();
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  bool ok() const { return display_ != nullptr; }
  // Every event received since the last call. Events that other connections caused before their own XSync
  // returned are all here (one round trip).
  std::vector<WindowEvent> take();
  // Waits up to `timeout` until at least `count` events are there (for events sent from other threads).
  std::vector<WindowEvent> takeAtLeast(size_t count, std::chrono::milliseconds timeout);

 private:
  void read();

  Display* display_ = nullptr;
  Window window_ = 0;
  std::vector<WindowEvent> events_;
};

// A second master pointer and keyboard ("local"), driven through its own XTEST slaves: it stands for the
// machine's own hardware, whose events carry a source device other than the core XTEST pair.
class SecondMaster final {
 public:
  SecondMaster();
  ~SecondMaster();
  SecondMaster(const SecondMaster&) = delete;
  SecondMaster& operator=(const SecondMaster&) = delete;

  bool ok() const { return pointer_ != nullptr && keyboard_ != nullptr; }
  int pointerSource() const { return pointerId_; }
  void click(int x, int y, unsigned button = 1);
  void key(unsigned long keysym);  // press and release
  // Presses `keysym` while `held` is down (Super+Escape, ...).
  void keyWith(unsigned long held, unsigned long keysym);
  void sync();

 private:
  Display* display_ = nullptr;
  int masterPointerId_ = -1;
  int pointerId_ = -1;
  int keyboardId_ = -1;
  XDevice* pointer_ = nullptr;
  XDevice* keyboard_ = nullptr;
};

// A private Xvfb with two monitors side by side: LEFT 1440x1080 at the origin, RIGHT 480x1080 at (1440, 0).
// Empty text when it is up.
std::string startTwoMonitorServer(XvfbServer& server);

}  // namespace orvanta::test
