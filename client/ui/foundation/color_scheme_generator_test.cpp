#include "client/ui/foundation/color_scheme_generator.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Generator = ColorSchemeGenerator;
constexpr std::string_view kComponent = "Color Scheme Generator";

TEST(ColorSchemeGeneratorTest, BrandPaletteOfTheBuiltInBrandColour) {
  const Generator::RoleMap expected = {
      {"Brand", "#FBA757"},          {"BrandVar1", "#fa891e"},          {"BrandVar2", "#ec7606"},
      {"BrandVar3", "#cb6505"},      {"BrandVeryLight", "#fef2e6"},     {"OnBrandVeryLight", "#242424"},
      {"BrandOnLight", "#FBA757"},   {"BrandOnLightVar1", "#ec7606"},   {"OnBrand", "#242424"},
      {"OnBrandVar1", "#242424"},    {"OnBrandVar2", "#242424"},        {"OnBrandVar3", "#000000"},
      {"OnBrandOnLight", "#242424"}, {"OnBrandOnLightVar1", "#242424"},
  };
  EXPECT_EQ(Generator::brandPalette("#FBA757"), expected);
}

TEST(ColorSchemeGeneratorTest, AccentPaletteOfTheBuiltInAccentColour) {
  const Generator::RoleMap expected = {
      {"Accent", "#56ABFB"},   {"AccentVar1", "#0a85f9"},   {"AccentVar2", "#0579e7"},
      {"OnAccent", "#242424"}, {"OnAccentVar1", "#000000"}, {"OnAccentVar2", "#000000"},
  };
  EXPECT_EQ(Generator::accentPalette("#56ABFB"), expected);
}

TEST(ColorSchemeGeneratorTest, ColoursTooCloseToLightGrayAreDarkenedFirst) {
  // White is lighter than "#f2f2f2" by far less than either threshold.
  auto brand = Generator::brandPalette("#ffffff");
  EXPECT_NE(brand["BrandOnLight"], "#ffffff");
  EXPECT_NEAR(
      Generator::contrastRatio(Generator::relativeLuminance(Generator::hexToRGB("#ffffff")),
                               Generator::relativeLuminance(Generator::hexToRGB(brand["BrandOnLight"]))),
      1.7, 0.01);
  auto accent = Generator::accentPalette("#ffffff");
  EXPECT_NEAR(Generator::contrastRatio(Generator::relativeLuminance(Generator::hexToRGB("#ffffff")),
                                       Generator::relativeLuminance(Generator::hexToRGB(accent["Accent"]))),
              2.0, 0.01);
  // Every map holds all its keys, whatever the input.
  EXPECT_EQ(Generator::brandPalette("not a colour").size(), 14u);
  EXPECT_EQ(Generator::accentPalette("").size(), 6u);
}

TEST(ColorSchemeGeneratorTest, HexTextsOfThreeOrSixDigits) {
  struct Case {
    const char* text;
    Generator::RGB expected;
    bool valid;
  };
  const Case cases[] = {
      {"abc", {170, 187, 204}, true},
      {"#abc", {170, 187, 204}, true},
      {"  #ABC\n", {170, 187, 204}, true},
      {"#FBA757", {0xFB, 0xA7, 0x57}, true},
      // A signed number: its two's-complement bits are the channels.
      {"-00001", {255, 255, 255}, true},
      {"+0a0b0", {0x00, 0xa0, 0xb0}, true},
      {"#abcde", {}, false},
      {"#abcdeff", {}, false},
      {"#abcdeg", {}, false},
      {"##abc", {}, false},
      {"", {}, false},
  };
  for (const auto& c : cases) {
    test::LogCapture log;
    EXPECT_EQ(Generator::hexToRGB(c.text), c.expected) << c.text;
    Logging::shared().logger().waitForDeliveries();
    bool logged = false;
    for (const auto& entry : log.entries()) {
      if (entry.component == kComponent && entry.message == "Invalid hex color format." &&
          entry.verbosity == LoggerVerbosity::error)
        logged = true;
    }
    EXPECT_EQ(logged, !c.valid) << c.text;
  }
}

TEST(ColorSchemeGeneratorTest, OutOfRangeHslValuesAreClampedWithAWarning) {
  test::LogCapture log;
  auto hsl = Generator::validateHSL(-5, 50, 120);
  EXPECT_EQ(hsl, (Generator::HSL{0, 50, 100}));
  EXPECT_TRUE(log.waitFor(kComponent, "Hue must be between 0 and 360, but was -5.0."));
  EXPECT_TRUE(log.waitFor(kComponent, "Lightness must be between 0 and 100, but was 120.0."));
  EXPECT_EQ(Generator::validateHSL(361.25, 100.5, 0), (Generator::HSL{360, 100, 0}));
  EXPECT_TRUE(log.waitFor(kComponent, "Hue must be between 0 and 360, but was 361.25."));
  EXPECT_TRUE(log.waitFor(kComponent, "Saturation must be between 0 and 100, but was 100.5."));
}

TEST(ColorSchemeGeneratorTest, RgbAndHslRoundTrip) {
  for (const char* text : {"#fba757", "#56abfb", "#000000", "#ffffff", "#0d0d0d", "#336699", "#c32b2b"}) {
    auto hsl = Generator::rgbToHSL(Generator::hexToRGB(text));
    EXPECT_EQ(Generator::format(Generator::hslToRGB(hsl.hue, hsl.saturation, hsl.lightness)), text);
  }
  // Grey has neither hue nor saturation, and its variants stay grey.
  auto gray = Generator::rgbToHSL({128, 128, 128});
  EXPECT_EQ(gray.hue, 0);
  EXPECT_EQ(gray.saturation, 0);
  auto variant = Generator::hexToRGB(Generator::adjustLightnessForContrast("#808080", 1.5));
  EXPECT_EQ(variant.red, variant.green);
  EXPECT_EQ(variant.green, variant.blue);
  EXPECT_NE(variant.red, 128);
}

TEST(ColorSchemeGeneratorTest, ContrastAdjustment) {
  // No steps: the colour itself, in lower case.
  EXPECT_EQ(Generator::adjustLightnessForContrast("#FBA757", 2.0, 0), "#fba757");
  EXPECT_EQ(Generator::adjustLightnessForContrast("#FBA757", 2.0, -3), "#fba757");
  // Dark colours get lighter variants, light ones darker.
  auto darkStart = Generator::hexToRGB("#202040");
  auto lighter = Generator::hexToRGB(Generator::adjustLightnessForContrast("#202040", 2.0));
  EXPECT_GT(Generator::relativeLuminance(lighter), Generator::relativeLuminance(darkStart));
  auto darker = Generator::hexToRGB(Generator::adjustLightnessForContrast("#fba757", 2.0));
  EXPECT_LT(Generator::relativeLuminance(darker),
            Generator::relativeLuminance(Generator::hexToRGB("#fba757")));
}

// Text on a colour is readable (4.5:1 at least): dark grey where it is, else white, else black on the mid tones
// where neither is.
TEST(ColorSchemeGeneratorTest, OnColorIsTheReadableTextColour) {
  const std::pair<const char*, const char*> cases[] = {
      {"#fef2e6", "#242424"}, {"#f0f0f0", "#242424"}, {"#c0c0c0", "#242424"}, {"#FBA757", "#242424"},
      {"#000000", "#ffffff"}, {"#1f3a93", "#ffffff"}, {"#777777", "#000000"}, {"#cb6505", "#000000"},
  };
  for (const auto& [background, text] : cases) {
    EXPECT_EQ(Generator::onColor(background), text) << background;
    const double ratio =
        Generator::contrastRatio(Generator::relativeLuminance(Generator::hexToRGB(background)),
                                 Generator::relativeLuminance(Generator::hexToRGB(text)));
    EXPECT_GE(ratio, Generator::kReadableContrast) << background;
  }
  EXPECT_DOUBLE_EQ(Generator::contrastRatio(1.0, 0.0), 21.0);
  EXPECT_DOUBLE_EQ(Generator::contrastRatio(0.0, 1.0), 21.0);
}

}  // namespace
}  // namespace orvanta
