#include "client/ui/foundation/qt/ov_theme.h"

#include <QBuffer>
#include <QMetaProperty>
#include <QSignalSpy>

#include <thread>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/ov_logo_image_provider.h"
#include "client/ui/foundation/qt/test_gui_application.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

std::vector<std::uint8_t> pngBytes(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

QImage filled(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

BrandingTheme branding(std::optional<std::string> brand, std::optional<std::string> accent) {
  BrandingTheme theme;
  theme.brandColorHex = std::move(brand);
  theme.accentColorHex = std::move(accent);
  return theme;
}

class OVThemeTest : public testing::Test {
 protected:
  void SetUp() override { test::guiApplication(); }
};

TEST_F(OVThemeTest, PaletteObjectsExposeEveryRoleAsAConstantProperty) {
  OVTheme theme(nullptr);
  OVPalette* palette = theme.colors();
  const QMetaObject* meta = palette->metaObject();
  int roles = 0;
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    QMetaProperty property = meta->property(i);
    EXPECT_TRUE(property.isConstant()) << property.name();
    if (QByteArray(property.name()) == "highContrast")
      continue;
    auto expected = palette->colors()->role(property.name());
    ASSERT_TRUE(expected) << property.name();
    EXPECT_EQ(property.read(palette).value<QColor>(), OVPalette::toQColor(*expected)) << property.name();
    ++roles;
  }
  EXPECT_EQ(roles, static_cast<int>(OVColors::kRoleCount));
  EXPECT_EQ(palette->property("window").value<QColor>(), QColor("#FFFFFF"));
  EXPECT_EQ(palette->property("fileTransferDropOverlay").value<QColor>().alpha(), 179);
  EXPECT_EQ(theme.highContrastColors()->property("window").value<QColor>(), QColor("#000000"));
}

TEST_F(OVThemeTest, BrandingOverHighContrastAndBack) {
  OVTheme theme(nullptr);
  QSignalSpy colorsChanged(&theme, &OVTheme::colorsChanged);
  theme.setHighContrast(true);
  EXPECT_TRUE(theme.isHighContrast());
  EXPECT_EQ(theme.colors(), theme.highContrastColors());

  theme.applyBranding(branding("#336699", "#CC3300"));
  EXPECT_EQ(theme.colors(), theme.highContrastColors());
  ASSERT_NE(theme.brandedColors(), nullptr);
  EXPECT_EQ(colorsChanged.count(), 1);

  theme.setHighContrast(false);
  EXPECT_EQ(theme.colors(), theme.brandedColors());
  EXPECT_EQ(theme.colors()->property("brand").value<QColor>(), QColor("#336699"));
  // Every call is announced, also one that keeps the palette.
  theme.setHighContrast(false);
  EXPECT_EQ(colorsChanged.count(), 3);

  // One colour that does not read changes no palette.
  OVPalette* branded = theme.brandedColors();
  test::LogCapture log;
  theme.applyBranding(branding("#112233", "zz"));
  EXPECT_TRUE(log.waitFor("OVTheme", "Branding accent color is not a color: 'zz'"));
  EXPECT_EQ(theme.brandedColors(), branded);
  EXPECT_EQ(theme.colors(), branded);
}

TEST_F(OVThemeTest, BrandingFromAnotherThreadLandsOnTheMainThreadInOrder) {
  OVTheme theme(nullptr);
  BrandingTheme first = branding("#336699", "#CC3300");
  first.appName = "First";
  BrandingTheme second;
  second.appName = "Second";
  std::thread session([&] {
    theme.applyBranding(first);
    theme.applyBranding(second);
    // Nothing has changed when the call returns.
    EXPECT_EQ(theme.appName(), "Orvanta");
    EXPECT_EQ(theme.brandedColors(), nullptr);
  });
  session.join();
  EXPECT_EQ(theme.appName(), "Orvanta");
  ASSERT_TRUE(test::processEventsUntil([&] { return theme.appName() == "Second"; }));
  EXPECT_EQ(theme.colors(), theme.brandedColors());

  // On the main thread the change is made before the call returns; an empty name is a name.
  BrandingTheme empty;
  empty.appName = "";
  theme.applyBranding(empty);
  EXPECT_EQ(theme.appName(), "");
  EXPECT_EQ(ThemeState::mainWindowTitle(theme.appNameValue()), std::nullopt);
}

// Until a brand gives one, the views show the product's own logo: never an empty space.
TEST_F(OVThemeTest, ANewThemeShowsTheProductsOwnLogo) {
  OVTheme theme(nullptr);
  const QImage logo = theme.logo();
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.size(), QSize(OVTheme::kDefaultLogoSize, OVTheme::kDefaultLogoSize));
  EXPECT_FALSE(theme.logoUrl().isEmpty());
  // A badge with rounded corners: the corner stays clear, the middle of its edge is drawn.
  EXPECT_EQ(qAlpha(logo.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(logo.pixel(OVTheme::kDefaultLogoSize / 2, 40)), 255);
}

TEST_F(OVThemeTest, LogoBytesThatDoNotDecodeKeepTheOldLogo) {
  OVTheme theme(nullptr);
  QSignalSpy logoChanged(&theme, &OVTheme::logoChanged);
  BrandingTheme withLogo;
  withLogo.logo = pngBytes(filled(8, 4, Qt::red));
  theme.applyBranding(withLogo);
  ASSERT_EQ(theme.logo().size(), QSize(8, 4));
  const QUrl firstUrl = theme.logoUrl();
  EXPECT_EQ(firstUrl.scheme(), "image");
  EXPECT_EQ(firstUrl.host(), "ovtheme");

  BrandingTheme garbage;
  garbage.logo = std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  test::LogCapture log;
  theme.applyBranding(garbage);
  EXPECT_TRUE(log.waitForContaining("OVTheme", "Branding logo of 12 bytes is not an image"));
  BrandingTheme emptyLogo;
  emptyLogo.logo = std::vector<std::uint8_t>{};
  theme.applyBranding(emptyLogo);
  EXPECT_EQ(theme.logo().size(), QSize(8, 4));
  EXPECT_EQ(theme.logoUrl(), firstUrl);
  EXPECT_EQ(logoChanged.count(), 1);

  withLogo.logo = pngBytes(filled(2, 2, Qt::blue));
  theme.applyBranding(withLogo);
  EXPECT_NE(theme.logoUrl(), firstUrl);
}

TEST_F(OVThemeTest, ImageProviderServesTheCurrentLogo) {
  OVTheme theme(nullptr);
  OVLogoImageProvider provider(theme);
  QSize size;
  // Before any brand: the default logo.
  EXPECT_FALSE(provider.requestImage("logo/0", &size, QSize()).isNull());

  BrandingTheme withLogo;
  withLogo.logo = pngBytes(filled(40, 20, Qt::red));
  theme.applyBranding(withLogo);
  QImage image = provider.requestImage("logo/1", &size, QSize());
  EXPECT_EQ(size, QSize(40, 20));
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
  provider.requestImage("logo/1", &size, QSize(10, 10));
  EXPECT_EQ(size, QSize(10, 5));
}

TEST_F(OVThemeTest, HugeLogosAreRefusedBeforeDecoding) {
  // Small as a file, but 20 million pixels once decoded.
  QImage huge(5000, 4000, QImage::Format_Mono);
  huge.fill(0);
  EXPECT_EQ(OVTheme::decodeLogo(pngBytes(huge)), std::nullopt);
  auto small = OVTheme::decodeLogo(pngBytes(filled(16, 16, Qt::green)));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelColor(3, 3), QColor(Qt::green));
}

}  // namespace
}  // namespace orvanta
