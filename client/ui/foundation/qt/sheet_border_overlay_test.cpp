#include "client/ui/foundation/qt/sheet_border_overlay.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

int overlaysIn(QQuickWindow& window) {
  int count = 0;
  for (QQuickItem* child : window.contentItem()->childItems())
    count += child->objectName() == QLatin1String(SheetBorderOverlay::kObjectName) ? 1 : 0;
  return count;
}

class SheetBorderOverlayTest : public testing::Test {
 protected:
  void SetUp() override {
    test::guiApplication();
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(300, 200);
  }
  void TearDown() override {
    window_.reset();
    OVTheme::shared().setHighContrast(false);
  }
  std::unique_ptr<QQuickWindow> window_;
};

TEST_F(SheetBorderOverlayTest, RingIsDrawnAlongTheEdgeAtTwiceTheScale) {
  const QColor red(255, 0, 0);
  const QImage ring = SheetBorderOverlay::renderRing(300, 200, 2, red);
  ASSERT_EQ(ring.size(), QSize(1200, 800));
  // Inside the 2-point band (8 pixels at four times the point size), halfway along each edge.
  EXPECT_EQ(ring.pixelColor(600, 3), red);
  EXPECT_EQ(ring.pixelColor(3, 400), red);
  EXPECT_EQ(ring.pixelColor(1196, 400), red);
  // Inside the ring and outside the rounded corner: nothing.
  EXPECT_EQ(ring.pixelColor(600, 400).alpha(), 0);
  EXPECT_EQ(ring.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(ring.pixelColor(600, 12).alpha(), 0);

  // Too narrow for an inner rectangle: filled.
  const QImage narrow = SheetBorderOverlay::renderRing(2, 40, 1, red);
  ASSERT_EQ(narrow.size(), QSize(4, 80));
  EXPECT_EQ(narrow.pixelColor(2, 40), red);

  EXPECT_TRUE(SheetBorderOverlay::renderRing(0, 40, 2, red).isNull());
}

TEST_F(SheetBorderOverlayTest, InstallsOnlyUnderHighContrastAndKeepsOne) {
  SheetBorderOverlay::install(window_.get());
  EXPECT_EQ(overlaysIn(*window_), 0);
  SheetBorderOverlay::install(nullptr);

  OVTheme::shared().setHighContrast(true);
  SheetBorderOverlay::install(window_.get());
  ASSERT_EQ(overlaysIn(*window_), 1);
  SheetBorderOverlay::scheduleInstall(window_.get());
  QElapsedTimer waited;
  waited.start();
  test::processEventsUntil([&] { return waited.elapsed() > 400; });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(overlaysIn(*window_), 1);

  // Follows the content's size; lets clicks through.
  window_->resize(320, 240);
  QQuickItem* overlay = window_->contentItem()->findChild<SheetBorderOverlay*>();
  ASSERT_NE(overlay, nullptr);
  test::processEventsUntil([&] { return overlay->width() == window_->contentItem()->width(); });
  EXPECT_EQ(overlay->size(), window_->contentItem()->size());
  EXPECT_EQ(overlay->acceptedMouseButtons(), Qt::NoButton);

  // Outside high contrast an install leaves existing overlays alone.
  OVTheme::shared().setHighContrast(false);
  SheetBorderOverlay::install(window_.get());
  EXPECT_EQ(overlaysIn(*window_), 1);
}

TEST_F(SheetBorderOverlayTest, ScheduledInstallsOutliveTheirWindow) {
  OVTheme::shared().setHighContrast(true);
  SheetBorderOverlay::scheduleInstall(window_.get());
  window_.reset();
  QElapsedTimer waited;
  waited.start();
  test::processEventsUntil([&] { return waited.elapsed() > 400; });
  SUCCEED();
}

}  // namespace
}  // namespace orvanta
