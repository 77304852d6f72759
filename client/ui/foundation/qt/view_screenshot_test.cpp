#include "client/ui/foundation/qt/view_screenshot.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>

#include <memory>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/test_gui_application.h"

Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {
namespace {

class ViewScreenshotTest : public testing::Test {
 protected:
  void SetUp() override {
    test::guiApplication();
    engine_ = std::make_unique<QQmlEngine>();
  }
  void TearDown() override {
    engine_.reset();
    OVTheme::shared().setHighContrast(false);
  }

  QImage render(const QByteArray& json) {
    QString error;
    auto fixture = ViewScreenshot::parseFixture(json, &error);
    EXPECT_TRUE(fixture) << error.toStdString();
    if (!fixture)
      return {};
    QImage image = ViewScreenshot::render(*engine_, *fixture, &error);
    EXPECT_FALSE(image.isNull()) << error.toStdString();
    return image;
  }

  // Made once the application object exists.
  std::unique_ptr<QQmlEngine> engine_;
};

TEST_F(ViewScreenshotTest, DefaultViewShowsTheWindowColourOfEachPalette) {
  const struct {
    const char* json;
    QSize size;
    QColor centre;
  } cases[] = {
      {R"({"view":"DefaultView"})", {400, 300}, QColor("#FFFFFF")},
      {R"({"view":"DefaultView","width":64,"height":48,"theme":{"highContrast":true}})",
       {64, 48},
       QColor("#000000")},
      // Branding changes the brand roles, not the window.
      {R"({"view":"DefaultView","theme":{"branding":{"brandColorHex":"#336699","accentColorHex":"#CC3300"}}})",
       {400, 300},
       QColor("#FFFFFF")},
  };
  for (const auto& c : cases) {
    QImage image = render(c.json);
    ASSERT_EQ(image.size(), c.size) << c.json;
    EXPECT_EQ(image.pixelColor(c.size.width() / 2, c.size.height() / 2), c.centre) << c.json;
    EXPECT_EQ(image.pixelColor(0, c.size.height() - 1), c.centre) << c.json;
  }
}

TEST_F(ViewScreenshotTest, GalleriesShowThePaletteOfTheControls) {
  // The labels a person reads: the buttons' places follow their widths.
  test::InstalledTranslator texts(KeyTranslator::makeLocalized());
  ASSERT_TRUE(texts.installed());
  for (bool highContrast : {false, true}) {
    const QByteArray json =
        highContrast ? R"({"view":"ButtonsGallery","width":480,"height":260,"theme":{"highContrast":true}})"
                     : R"({"view":"ButtonsGallery","width":480,"height":260})";
    QImage image = render(json);
    ASSERT_FALSE(image.isNull());
    OVPalette* colors = OVTheme::shared().colors();
    ASSERT_EQ(colors->highContrast(), highContrast);
    // The primary button (20, 20, 90 x 35): its background left of the label, and its corner, rounded
    // off outside high contrast and bordered under it.
    EXPECT_EQ(image.pixelColor(26, 37), colors->buttonPrimary()) << highContrast;
    EXPECT_EQ(image.pixelColor(20, 20), highContrast ? colors->buttonPrimaryBorder() : colors->window())
        << highContrast;
    // The disabled primary button beside it.
    EXPECT_EQ(image.pixelColor(136, 37), colors->buttonPrimaryDisabled()) << highContrast;
  }
}

TEST_F(ViewScreenshotTest, FixturesThatCannotBeRenderedSayWhy) {
  const char* refused[] = {
      "",
      "[]",
      R"({"width":10})",
      R"({"view":"Default View"})",
      R"({"view":"DefaultView","module":"Orvanta.Foundation 1.0; import Evil"})",
      R"({"view":"DefaultView","width":0})",
      R"({"view":"DefaultView","height":100000})",
      R"({"view":"DefaultView","fontScale":9})",
      R"({"view":"DefaultView","theme":{"branding":{"appName":7}}})",
  };
  for (const char* json : refused) {
    QString error;
    EXPECT_EQ(ViewScreenshot::parseFixture(json, &error), std::nullopt) << json;
    EXPECT_FALSE(error.isEmpty()) << json;
  }

  QString error;
  auto fixture = ViewScreenshot::parseFixture(R"({"view":"NoSuchView"})", &error);
  ASSERT_TRUE(fixture);
  EXPECT_TRUE(ViewScreenshot::render(*engine_, *fixture, &error).isNull());
  EXPECT_TRUE(error.contains("NoSuchView")) << error.toStdString();
}

}  // namespace
}  // namespace orvanta
