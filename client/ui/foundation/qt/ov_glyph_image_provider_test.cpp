#include "client/ui/foundation/qt/ov_glyph_image_provider.h"

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

// The colours an image holds, ignoring fully transparent pixels and antialiased edges.
bool onlyColour(const QImage& image, const QColor& colour) {
  bool any = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() < 255)
        continue;
      any = true;
      if (pixel.rgb() != colour.rgb())
        return false;
    }
  }
  return any;
}

TEST(OVGlyphImageProviderTest, GlyphsAreRecolouredWhenLoaded) {
  test::guiApplication();
  OVGlyphImageProvider provider;
  QSize size;
  const QImage tinted = provider.requestImage(QStringLiteral("icon-check/1E90FF"), &size, QSize(26, 26));
  ASSERT_FALSE(tinted.isNull());
  EXPECT_EQ(size, QSize(26, 26));
  EXPECT_TRUE(onlyColour(tinted, QColor(0x1E, 0x90, 0xFF)));

  for (const char* name : {"chevron.compact.up", "chevron.compact.down"}) {
    const QImage plain = provider.requestImage(QString::fromLatin1(name), &size, QSize(40, 24));
    ASSERT_FALSE(plain.isNull()) << name;
    EXPECT_TRUE(onlyColour(plain, Qt::black)) << name;
  }
}

TEST(OVGlyphImageProviderTest, RefusesWhatIsNotAGlyph) {
  test::guiApplication();
  OVGlyphImageProvider provider;
  QSize size;
  for (const char* id : {"", "missing", "../glyphs/icon-check", "icon-check/red", "icon-check/12345",
                         "icon-check/1E90FF/x", "/icon-check", "ICON-CHECK", "icon-check/GGGGGG"}) {
    EXPECT_TRUE(provider.requestImage(QString::fromLatin1(id), &size, QSize(10, 10)).isNull()) << id;
  }
}

}  // namespace
}  // namespace orvanta
