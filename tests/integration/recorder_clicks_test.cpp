#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/collaboration/recorder_click_monitor.h"
#include "tests/integration/input_test_support.h"
#include "tests/support/eventually.h"

// Xlib last: its macros clash with names in other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// A top-level window that names `pid` as its process, as toolkits do.
Window makeWindow(Display* display, int x, int y, int width, int height, long pid) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0,
                                            WhitePixel(display, DefaultScreen(display)));
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  XMapWindow(display, window);
  return window;
}

class RecorderClicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Primary monitor "LEFT" 1440x1080 at the origin, "RIGHT" 480x1080 beside it.
    const auto error = test::startTwoMonitorServer(server_);
    ASSERT_TRUE(error.empty()) << error;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    ours_ = makeWindow(display_, 0, 0, 800, 1080, static_cast<long>(getpid()));
    foreign_ = makeWindow(display_, 1000, 0, 920, 1080, static_cast<long>(getppid()));
    XSync(display_, False);
  }
  void TearDown() override {
    if (display_)
      XCloseDisplay(display_);
    server_.stop();
  }

  std::vector<RecordedClick> waitForClicks(size_t count) {
    EXPECT_TRUE(test::eventually([&] {
      std::lock_guard<std::mutex> guard(lock_);
      return clicks_.size() >= count;
    }));
    std::lock_guard<std::mutex> guard(lock_);
    return clicks_;
  }

  test::XvfbServer server_;
  Display* display_ = nullptr;
  Window ours_ = 0;
  Window foreign_ = 0;
  std::mutex lock_;
  std::vector<RecordedClick> clicks_;
};

TEST_F(RecorderClicksTest, InjectedClickOnAnotherProgramAndTheUsersClickOnOurWindow) {
  auto handle = recorderClickMonitor(x11RecorderClickSources())([this](const RecordedClick& click) {
    std::lock_guard<std::mutex> guard(lock_);
    clicks_.push_back(click);
  });

  // Through the core XTEST device, as remote control injects, on the other program's window.
  Display* injector = XOpenDisplay(nullptr);
  ASSERT_NE(injector, nullptr);
  XTestFakeMotionEvent(injector, -1, 1200, 500, CurrentTime);
  XTestFakeButtonEvent(injector, 1, True, CurrentTime);
  XTestFakeButtonEvent(injector, 1, False, CurrentTime);
  XSync(injector, False);
  XCloseDisplay(injector);
  auto clicks = waitForClicks(2);
  ASSERT_EQ(clicks.size(), 2u);
  for (size_t index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(clicks[index].isLocal);
    EXPECT_EQ(clicks[index].eventType, index + 1);
    EXPECT_EQ(clicks[index].marker, 1);
    EXPECT_DOUBLE_EQ(clicks[index].x, 1200);
    EXPECT_DOUBLE_EQ(clicks[index].y, 580);  // from the primary monitor's bottom edge
  }

  // The user's own right click (another master device) on our window.
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  local.click(300, 200, 3);
  clicks = waitForClicks(4);
  ASSERT_EQ(clicks.size(), 4u);
  EXPECT_TRUE(clicks[2].isLocal);
  EXPECT_EQ(clicks[2].eventType, 3u);
  EXPECT_EQ(clicks[3].eventType, 4u);
  EXPECT_EQ(clicks[2].marker, 0);
  EXPECT_EQ(clicks[3].marker, 0);
  EXPECT_DOUBLE_EQ(clicks[2].x, 300);
  EXPECT_DOUBLE_EQ(clicks[2].y, 880);

  // Nothing once the loop let go of the monitor.
  handle.reset();
  local.click(300, 200, 1);
  std::this_thread::sleep_for(300ms);
  std::lock_guard<std::mutex> guard(lock_);
  EXPECT_EQ(clicks_.size(), 4u);
}

TEST_F(RecorderClicksTest, AClickWhereNoProgramsWindowIsCountsAsForeign) {
  auto handle = recorderClickMonitor(x11RecorderClickSources())([this](const RecordedClick& click) {
    std::lock_guard<std::mutex> guard(lock_);
    clicks_.push_back(click);
  });
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  local.click(900, 100);  // the bare root window between the two
  const auto clicks = waitForClicks(2);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_FALSE(clicks[0].isLocal);
  EXPECT_EQ(clicks[0].marker, 0);
}

}  // namespace
}  // namespace orvanta
