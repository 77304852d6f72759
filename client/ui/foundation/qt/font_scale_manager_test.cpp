#include "client/ui/foundation/qt/font_scale_manager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

using Style = FontScaleManager::Style;

TEST(FontScaleManagerTest, EveryZoomCallIsAnnouncedEvenAtTheBounds) {
  test::guiApplication();
  FontScaleManager manager(nullptr);
  QSignalSpy changed(&manager, &FontScaleManager::fontScaleChanged);
  EXPECT_EQ(manager.fontScale(), 0.8);
  for (int i = 0; i < 30; ++i)
    manager.zoomIn();
  EXPECT_EQ(manager.fontScale(), 3.0);
  EXPECT_EQ(changed.count(), 30);
  manager.resetZoom();
  manager.resetZoom();
  EXPECT_EQ(manager.fontScale(), 0.8);
  EXPECT_EQ(changed.count(), 32);
}

TEST(FontScaleManagerTest, FontsOfTextStylesScale) {
  test::guiApplication();
  FontScaleManager manager(nullptr);
  EXPECT_DOUBLE_EQ(manager.font(Style::Body).pointSizeF(), 13.6);
  EXPECT_DOUBLE_EQ(manager.font(Style::Headline).pointSizeF(), 13.6);
  EXPECT_EQ(manager.font(Style::Headline).weight(), QFont::DemiBold);
  EXPECT_EQ(manager.font(Style::Body).weight(), QFont::Normal);

  manager.zoomIn();
  EXPECT_DOUBLE_EQ(manager.scaledFont(manager.standardFont(Style::Title)).pointSizeF(), 28 * 0.9);
  // Fonts of no text style pass unchanged.
  QFont fixed = manager.standardFont(Style::Body);
  fixed.setPointSizeF(14);
  EXPECT_EQ(manager.scaledFont(fixed), fixed);
  QFont pixels = manager.standardFont(Style::Body);
  pixels.setPixelSize(17);
  EXPECT_EQ(manager.scaledFont(pixels), pixels);
  QFont bold = manager.standardFont(Style::Body);
  bold.setWeight(QFont::Bold);
  EXPECT_EQ(manager.scaledFont(bold), bold);
}

}  // namespace
}  // namespace orvanta
