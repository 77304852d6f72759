#include "client/ui/foundation/request_windows.h"

#include <gtest/gtest.h>

#include "base/manual_main_queue.h"
#include "client/ui/foundation/fake_window_system.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Journal = std::vector<std::string>;

class RequestWindowsTest : public testing::Test {
 protected:
  FakeWindowSystem windows_;
  ManualMainQueue queue_;
  RequestWindows* requests_ = nullptr;
  WindowUtility utility_{{windows_, queue_, [] { return std::optional<std::string>("Orvanta"); },
                          [this] { return requests_->newest(); }}};
  RequestWindows requestWindows_{utility_};
  void SetUp() override { requests_ = &requestWindows_; }
};

TEST_F(RequestWindowsTest, CentredOnTheMainWindow) {
  EXPECT_EQ(RequestWindows::centredOn({100, 200, 800, 600}, {480, 360}), (PointF{260, 320}));
  const WindowId main = windows_.add({"Orvanta", {100, 200, 800, 600}});
  const WindowId request = windows_.add({"", {0, 0, 480, 360}});
  requestWindows_.add("a", request, {480, 360});
  EXPECT_EQ(windows_.frame(request), (RectF{260, 320, 480, 360}));
  (void)main;
}

TEST_F(RequestWindowsTest, WithoutMainWindowTheOriginStays) {
  const WindowId request = windows_.add({"", {0, 0, 480, 360}});
  requestWindows_.add("a", request, {480, 360});
  EXPECT_EQ(windows_.frame(request), (RectF{0, 0, 480, 360}));
  test::LogCapture log;
  requestWindows_.orderAboveMainWindow(request);
  EXPECT_EQ(windows_.journal(), (Journal{"front 1"}));
  EXPECT_TRUE(log.waitFor(RequestWindows::kLogComponent, "WINDOW(1) -> .normal"));
}

TEST_F(RequestWindowsTest, ListAndNewest) {
  EXPECT_FALSE(requestWindows_.hasOpenWindows());
  EXPECT_EQ(requestWindows_.newest(), std::nullopt);
  requestWindows_.add("a", 11, {480, 360});
  EXPECT_TRUE(requestWindows_.hasOpenWindows());
  requestWindows_.add("b", 12, {480, 360});
  EXPECT_EQ(requestWindows_.newest(), 12u);
  EXPECT_EQ(requestWindows_.remove("b"), 12u);
  EXPECT_EQ(requestWindows_.newest(), 11u);
  // A second removal finds nothing.
  EXPECT_EQ(requestWindows_.remove("b"), std::nullopt);
  EXPECT_EQ(requestWindows_.remove("a"), 11u);
  EXPECT_FALSE(requestWindows_.hasOpenWindows());
}

TEST_F(RequestWindowsTest, OrderedAboveTheMainWindowAndRaisedAfterIt) {
  const WindowId main = windows_.add({"Orvanta", {100, 200, 800, 600}});
  const WindowId older = windows_.add({"", {0, 0, 480, 360}});
  const WindowId newer = windows_.add({"", {0, 0, 480, 360}});
  requestWindows_.add("a", older, {480, 360});
  requestWindows_.add("b", newer, {480, 360});

  test::LogCapture log;
  requestWindows_.orderAboveMainWindow(newer);
  EXPECT_EQ(windows_.journal(), (Journal{"above 3 1", "front 3"}));
  EXPECT_TRUE(log.waitFor(RequestWindows::kLogComponent, "WINDOW(3) -> .normal"));
  EXPECT_TRUE(log.waitFor(RequestWindows::kLogComponent, "Order WINDOW(3) above MAIN WINDOW(1)"));
  requestWindows_.orderAboveMainWindow(std::nullopt);
  EXPECT_TRUE(log.waitFor(RequestWindows::kLogComponent, "Order WINDOW(-1) above MAIN WINDOW(1)"));

  // The main window first, then only the newest request window.
  windows_.journal().clear();
  windows_.active = true;
  utility_.bringMainWindowToFront();
  EXPECT_EQ(windows_.journal(), (Journal{"front 1", "front 3"}));
  (void)main;
}

}  // namespace
}  // namespace orvanta
