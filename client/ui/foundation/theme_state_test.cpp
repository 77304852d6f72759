#include "client/ui/foundation/theme_state.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

const auto kBrand = ColorValue::fromHexText("#336699");
const auto kAccent = ColorValue::fromHexText("#CC3300");

TEST(ThemeStateTest, StartsWithTheDefaultPaletteAndName) {
  ThemeState theme;
  EXPECT_EQ(theme.colors(), theme.defaultColors());
  EXPECT_FALSE(theme.colors()->highContrast);
  EXPECT_TRUE(theme.highContrastColors()->highContrast);
  EXPECT_EQ(theme.brandedColors(), nullptr);
  EXPECT_EQ(theme.appName(), "Orvanta");
  EXPECT_FALSE(theme.isHighContrast());
}

TEST(ThemeStateTest, PaletteStates) {
  ThemeState theme;
  theme.setHighContrast(false);
  EXPECT_EQ(theme.colors(), theme.defaultColors());

  theme.setHighContrast(true);
  EXPECT_TRUE(theme.isHighContrast());

  // Branding while high contrast is on replaces the branded palette but keeps high contrast current.
  auto changes = theme.applyBranding(std::nullopt, kBrand, kAccent);
  EXPECT_TRUE(changes.brandedColors);
  EXPECT_FALSE(changes.colors);
  EXPECT_TRUE(theme.isHighContrast());
  ASSERT_NE(theme.brandedColors(), nullptr);

  theme.setHighContrast(false);
  EXPECT_EQ(theme.colors(), theme.brandedColors());
  EXPECT_EQ(theme.colors()->brand.hexString(), "#336699");

  // Branding out of high contrast shows the new palette at once; the default palette stays built.
  auto before = theme.brandedColors();
  changes = theme.applyBranding(std::nullopt, ColorValue::fromHexText("#112233"), kAccent);
  EXPECT_TRUE(changes.colors);
  EXPECT_NE(theme.brandedColors(), before);
  EXPECT_EQ(theme.colors(), theme.brandedColors());
  EXPECT_FALSE(theme.defaultColors()->highContrast);
}

TEST(ThemeStateTest, OneInvalidColourChangesNoPaletteButTheNameStillApplies) {
  ThemeState theme;
  auto changes =
      theme.applyBranding(std::string("Acme Support"), kBrand, ThemeState::parseColor(std::string("zz")));
  EXPECT_TRUE(changes.appName);
  EXPECT_FALSE(changes.brandedColors);
  EXPECT_FALSE(changes.colors);
  EXPECT_EQ(theme.colors(), theme.defaultColors());
  EXPECT_EQ(theme.brandedColors(), nullptr);
  EXPECT_EQ(theme.appName(), "Acme Support");

  // An empty name is a name; nothing at all changes nothing.
  theme.applyBranding(std::string(), std::nullopt, std::nullopt);
  EXPECT_EQ(theme.appName(), "");
  changes = theme.applyBranding(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(changes.appName || changes.brandedColors || changes.colors);
  EXPECT_EQ(theme.appName(), "");
}

TEST(ThemeStateTest, ColourTextsAndMainWindowTitle) {
  EXPECT_EQ(ThemeState::parseColor(std::nullopt), std::nullopt);
  EXPECT_EQ(ThemeState::parseColor(std::string("##A1B2C3")), ColorValue::fromRgb8(0xA1, 0xB2, 0xC3));
  EXPECT_EQ(ThemeState::mainWindowTitle(std::string("Acme")), "Acme");
  EXPECT_EQ(ThemeState::mainWindowTitle(std::string()), std::nullopt);
  EXPECT_EQ(ThemeState::mainWindowTitle(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace orvanta
