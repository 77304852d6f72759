#include "client/ui/foundation/ov_colors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "client/ui/foundation/color_scheme_generator.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

ColorValue hex(const std::string& text, double alpha = 1.0) {
  auto color = ColorValue::fromHexText(text);
  EXPECT_TRUE(color) << text;
  color->alpha = alpha;
  return *color;
}

// The component roles that follow the brand and accent colours in ordinary palettes.
const std::set<std::string> kBrandFollowingRoles = {
    "windowHeader",
    "onWindowHeader",
    "windowBackgroud",
    "onWindowGrayIconActive",
    "windowVeryLightBrandBackground",
    "onFileTransferDropOverlay",
    "chatUserIcon",
    "checkboxMarkActive",
    "transferButtonHover",
    "headerButton",
    "onHeaderButton",
    "headerButtonHover",
    "onHeaderButtonHover",
    "navigation",
    "onNavigation",
    "navigationHover",
    "onNavigationHover",
    "navigationSelected",
    "onNavigationSelected",
    "headerCloseButton",
    "onHeaderCloseButton",
    "buttonPrimary",
    "buttonPrimaryBorder",
    "onButtonPrimary",
    "buttonPrimaryHover",
    "buttonPrimaryHoverBorder",
    "onButtonPrimaryHover",
    "statusButtonEnable",
    "onStatusButtonEnable",
    "statusButtonEnableHover",
    "onStatusButtonEnableHover",
};

TEST(OVColorsTest, RoleTableListsEveryRoleOnceInDeclarationOrder) {
  const auto& roles = OVColors::roles();
  std::set<std::string_view> names;
  for (const auto& role : roles)
    names.insert(role.name);
  EXPECT_EQ(names.size(), OVColors::kRoleCount);
  EXPECT_EQ(roles.front().name, "newBrand");
  EXPECT_EQ(roles[OVColors::kBaseRoleCount - 1].name, "onGrayTint3");
  EXPECT_EQ(roles[OVColors::kBaseRoleCount].name, "window");
  EXPECT_EQ(roles.back().name, "privacyCurtainForeground");
  EXPECT_EQ(kBrandFollowingRoles.size(), 31u);
}

TEST(OVColorsTest, DefaultPalette) {
  OVColors colors(false);
  EXPECT_FALSE(colors.highContrast);
  EXPECT_EQ(colors.defaultBrandColor, hex("#FBA757"));
  EXPECT_EQ(colors.defaultAccentColor, hex("#56ABFB"));
  auto brandMap = ColorSchemeGenerator::brandPalette("#FBA757");
  auto accentMap = ColorSchemeGenerator::accentPalette("#56ABFB");
  EXPECT_EQ(colors.brand, hex(brandMap["Brand"]));
  EXPECT_EQ(colors.newBrand, hex(brandMap["Brand"]));
  EXPECT_EQ(colors.brandShade3, hex(brandMap["BrandVar3"]));
  EXPECT_EQ(colors.newBrandVeryLight, hex("#fef2e6"));
  EXPECT_EQ(colors.accent, hex(accentMap["Accent"]));
  EXPECT_EQ(colors.newAccent, hex(accentMap["Accent"]));
  EXPECT_EQ(colors.buttonPrimary, hex(accentMap["Accent"]));
  EXPECT_EQ(colors.accentShade2, hex("#0579e7"));

  const struct {
    const char* role;
    ColorValue expected;
  } cases[] = {
      {"red", hex("#C32B2B")},
      {"onRed", hex("#FFFFFF")},
      {"window", hex("#FFFFFF")},
      {"onWindow", hex("#404040")},
      {"onWindowHyperlink", hex("#0000EE")},
      {"windowHeader", hex("#FBA757")},
      {"onWindowGrayIconActive", hex("#0579e7")},
      {"windowPopupBorder", hex("#FFFF00", 0.0)},
      {"scrollTrack", hex("#FFFFFF", 0.0)},
      {"logViewerButton", hex("#FFFFFF", 0.0)},
      {"fileTransferDropOverlay", hex("#FFFFFF", 0.7)},
      {"chatUserBubble", hex("#E0EDFD")},
      // Dark, not white: white on the attention colour reads at 3.6:1, the other dark texts' #242424 at 4.3:1.
      {"onButtonAttention", hex("#202020")},
      {"privacyCurtainBackground", hex("#D8D8DA")},
      {"privacyCurtainForeground", hex("#404040")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colors.role(c.role), c.expected) << c.role;
}

TEST(OVColorsTest, HighContrastPalette) {
  OVColors colors(true);
  EXPECT_TRUE(colors.highContrast);
  EXPECT_EQ(colors.defaultBrandColor, hex("#FBA757"));
  EXPECT_EQ(colors.defaultAccentColor, hex("#56ABFB"));
  const struct {
    const char* role;
    ColorValue expected;
  } cases[] = {
      {"brand", hex("#000000")},
      {"accent", hex("#FFFF00")},
      {"red", hex("#01DDFF")},
      {"onGrayTint3", hex("#202020")},
      {"window", hex("#000000")},
      {"onWindowHyperlink", hex("#FFFF00")},
      {"windowBorder", hex("#FFFF00")},
      {"windowPopupBorder", hex("#FFFF00")},
      {"buttonPrimary", hex("#000000")},
      {"onButtonPrimary", hex("#FFFF00")},
      {"buttonPrimaryBorder", hex("#FFFF00")},
      {"scrollTrackHover", hex("#FFFFFF", 0.25)},
      {"fileTransferDropOverlay", hex("#000000", 0.7)},
      {"windowVeryLightBrandBackground", hex("#000000")},
      {"statusButtonCancelHover", hex("#FFFFFF")},
      {"onTooltip", hex("#000000")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colors.role(c.role), c.expected) << c.role;
  // The generated roles keep their white base value.
  for (std::size_t i = 0; i < 20; ++i) {
    const auto& role = OVColors::roles()[i];
    EXPECT_EQ(colors.*role.field, hex("#FFFFFF")) << role.name;
  }
}

TEST(OVColorsTest, BrandedPaletteChangesOnlyTheRolesThatFollowBrandAndAccent) {
  OVColors standard(false);
  OVColors branded(hex("#336699"), hex("#CC3300"));
  EXPECT_FALSE(branded.highContrast);
  EXPECT_EQ(branded.brand, hex(ColorSchemeGenerator::brandPalette("#336699")["Brand"]));
  EXPECT_EQ(branded.accent, hex(ColorSchemeGenerator::accentPalette("#CC3300")["Accent"]));
  EXPECT_EQ(branded.onAccent, branded.onAccentShade1);
  EXPECT_EQ(branded.onAccent, branded.onAccentShade2);

  const auto& roles = OVColors::roles();
  for (std::size_t i = 34; i < OVColors::kRoleCount; ++i) {
    const auto& role = roles[i];
    if (kBrandFollowingRoles.count(std::string(role.name)) == 0)
      EXPECT_EQ(branded.*role.field, standard.*role.field) << role.name;
  }
  // The following roles do follow (their text colours may happen to stay white).
  for (const char* name :
       {"windowHeader", "windowBackgroud", "onWindowGrayIconActive", "transferButtonHover",
        "navigationSelected", "buttonPrimary", "buttonPrimaryHoverBorder", "statusButtonEnable"}) {
    EXPECT_NE(branded.role(name)->hexString(), standard.role(name)->hexString()) << name;
  }
}

TEST(OVColorsTest, BrandSchemeWithAMissingColourFallsBackToBothBuiltInColours) {
  OVColors colors(hex("#336699"), hex("#CC3300"));
  test::LogCapture log;
  colors.applyBrandScheme(hex("#336699"), std::nullopt);
  EXPECT_TRUE(log.waitFor("OVColors", "Wrong colors passed, using default scheme"));
  OVColors standard(false);
  for (std::size_t i = 0; i < 34; ++i) {
    const auto& role = OVColors::roles()[i];
    EXPECT_EQ(colors.*role.field, standard.*role.field) << role.name;
  }
}

}  // namespace
}  // namespace orvanta

namespace orvanta {
namespace {

double relativeLuminance(const ColorValue& color) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(const ColorValue& a, const ColorValue& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text colour of a palette against the background it is for: a role named "on" plus another role's
// name is drawn on that role, and must be readable there (WCAG AA for body text, 4.5:1), in the default, the
// high-contrast and a branded palette.
TEST(OVColorsContrastTest, EveryTextColourIsReadableOnItsBackground) {
  struct Palette {
    const char* name;
    OVColors colors;
  };
  const Palette palettes[] = {
      {"default", OVColors(false)},
      {"high contrast", OVColors(true)},
      {"branded dark", OVColors(*ColorValue::fromHexText("#1F3A93"), *ColorValue::fromHexText("#E67E22"))},
      {"branded light", OVColors(*ColorValue::fromHexText("#F4D03F"), *ColorValue::fromHexText("#A3E4D7"))},
  };
  for (const auto& palette : palettes) {
    for (const auto& role : OVColors::roles()) {
      if (role.name.size() < 3 || role.name.substr(0, 2) != "on" || !std::isupper(role.name[2]))
        continue;
      std::string background(role.name.substr(2));
      background[0] = static_cast<char>(std::tolower(background[0]));
      const auto back = palette.colors.role(background);
      if (!back)
        continue;
      // The high-contrast palette has fixed brand and accent roles; the generator's roles are not drawn in it.
      if (palette.colors.highContrast && background.rfind("new", 0) == 0)
        continue;
      const ColorValue text = palette.colors.*role.field;
      // Translucent roles are overlays, not text.
      if (text.alpha < 1.0 || back->alpha < 1.0)
        continue;
      EXPECT_GE(contrastRatio(text, *back), 4.5)
          << palette.name << ": " << role.name << " " << text.hexString() << " on " << background << " "
          << back->hexString();
    }
  }
}

}  // namespace
}  // namespace orvanta
