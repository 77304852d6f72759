// The privacy curtain stays above the annotation overlays in the X stacking order, however the two come and
// go: the whiteboard shown, drawn on, hidden or made anew, the laser pointer's window made on a move, and the
// curtain's windows shown again or replaced while overlays are up.

#include <gtest/gtest.h>

#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

#include "client/collaboration/annotation_colors.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/media/remote_control/privacy_curtain_view_manager.h"
#include "client/ui/collaboration/qt/the_laser_pointer_service.h"
#include "client/ui/collaboration/qt/whiteboard_overlay_manager.h"
#include "tests/integration/screen_loops_fixture.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::pumpFor;
using test::pumpUntil;

// The root window's children, bottom to top, as the X server stacks them.
std::vector<unsigned long> stackingOrder() {
  std::vector<unsigned long> order;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return order;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    order.assign(children, children + count);
    XFree(children);
  }
  XCloseDisplay(display);
  return order;
}

WhiteboardShapeMessage line(std::string id) {
  WhiteboardShapeMessage shape;
  shape.id = std::move(id);
  shape.path = "M 100 100 L 400 100";
  shape.strokeWidth = 8;
  shape.strokeOpacity = 1;
  shape.strokeColor = "blue";
  return shape;
}

class CurtainOverlayOrderTest : public test::ScreenLoopsTest {
 protected:
  void SetUp() override {
    ScreenLoopsTest::SetUp();
    if (HasFatalFailure())
      return;
    displays_ = models_->streaming->data().displays;
    curtains_ = std::make_unique<PrivacyCurtainViewManager>(
        PrivacyCurtainViewManager::Links{
            .createWindow =
                [this](const StreamingDisplay&) {
                  auto window = std::make_unique<PrivacyCurtainWindowQt>(defaultCurtainColors());
                  curtainWindows_.push_back(window->window());
                  return window;
                },
            .logTranscript = {},
            .dismiss = {},
            .localized = {},
        },
        nullptr);
    curtains_->updatePrivacyCurtains(displays_);
  }
  void TearDown() override {
    curtains_.reset();
    ScreenLoopsTest::TearDown();
  }

  // Whether every shown curtain window is stacked above each of `overlays` (all of which must be mapped).
  bool curtainsAbove(const std::vector<const QWindow*>& overlays) {
    const auto order = stackingOrder();
    const auto position = [&](const QWindow* window) {
      return std::find(order.begin(), order.end(), window->winId()) - order.begin();
    };
    int shown = 0;
    for (const QWindow* overlay : overlays) {
      if (!overlay->isExposed() || position(overlay) == std::ssize(order))
        return false;
      for (const auto* curtain : curtainWindows_) {
        if (!curtain->isVisible())
          continue;
        ++shown;
        if (position(curtain) <= position(overlay))
          return false;
      }
    }
    return shown > 0;
  }

  // The order holds once the windows settled, and stays.
  void expectCurtainsAbove(const std::vector<const QWindow*>& overlays, const char* after) {
    EXPECT_TRUE(pumpUntil([&] { return curtainsAbove(overlays); }, 5s)) << "after " << after;
    pumpFor(200ms);
    EXPECT_TRUE(curtainsAbove(overlays)) << "after " << after;
  }

  std::vector<StreamingDisplay> displays_;
  std::unique_ptr<PrivacyCurtainViewManager> curtains_;
};

TEST_F(CurtainOverlayOrderTest, CurtainWindowsStayAboveTheAnnotationOverlays) {
  DefaultAnnotationPalette palette;
  WhiteboardOverlayManager whiteboard(palette);
  whiteboard.showOverlay(displays_[0]);
  whiteboard.drawShape(line("s1"));
  ASSERT_TRUE(pumpUntil([&] { return whiteboard.window()->isExposed(); }));

  curtains_->showPrivacyCurtain("Dana");
  expectCurtainsAbove({whiteboard.window()}, "the curtain came up over a drawing");

  whiteboard.drawShape(line("s2"));
  expectCurtainsAbove({whiteboard.window()}, "a shape was drawn");
  whiteboard.hideOverlay();
  whiteboard.showOverlay(displays_[0]);
  expectCurtainsAbove({whiteboard.window()}, "the drawing was shown again");
  whiteboard.closeOverlay();
  whiteboard.showOverlay(displays_[0]);
  whiteboard.drawShape(line("s3"));
  expectCurtainsAbove({whiteboard.window()}, "the drawing's window was made anew");

  // The laser pointer makes its window on the first move.
  StreamingModel streaming = models_->streaming->data();
  streaming.currentDisplayID = displays_[0].id;
  models_->streaming->set(streaming);
  LaserPointerModel laser;
  laser.started = true;
  laser.screenId = displays_[0].id;
  models_->laser->set(laser);
  TheLaserPointerService pointer({models_, QtMainQueue::shared()});
  pointer.movePointer(100, 1030);
  ASSERT_TRUE(pumpUntil([&] { return pointer.window() && pointer.window()->isExposed(); }));
  expectCurtainsAbove({whiteboard.window(), pointer.window()}, "the laser pointer came up");

  // The left monitor moved to another output: its curtain is a new window, above the overlays too.
  std::vector<StreamingDisplay> moved = displays_;
  moved[0].physicalID = *moved[0].physicalID + "-moved";
  const size_t made = curtainWindows_.size();
  curtains_->updatePrivacyCurtains(moved);
  ASSERT_EQ(curtainWindows_.size(), made + 1);
  curtainWindows_.erase(curtainWindows_.begin());  // the replaced one is gone
  expectCurtainsAbove({whiteboard.window(), pointer.window()}, "a curtain was replaced");

  // Off, the overlays may go anywhere; on again, the curtain is on top.
  curtains_->hidePrivacyCurtain();
  whiteboard.drawShape(line("s4"));
  pumpFor(200ms);
  curtains_->showPrivacyCurtain("Dana");
  expectCurtainsAbove({whiteboard.window(), pointer.window()}, "the curtain came up again");

  pointer.closePointer();
  ASSERT_TRUE(pumpUntil([&] { return pointer.window() == nullptr; }));
  whiteboard.closeOverlay();
}

}  // namespace
}  // namespace orvanta
