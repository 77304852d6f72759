#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace orvanta {

// Derives the brand and accent colour roles of a palette from one brand and one accent colour: shades with a
// chosen contrast against the given colour, a very light tint, variants that stay visible on light grey, and
// for each a text colour ("on" colour) of dark grey or white. Pure functions on colour texts, safe on any
// thread; the only side effect is logging under "Color Scheme Generator".
class ColorSchemeGenerator final {
 public:
  ColorSchemeGenerator() = delete;

  struct RGB {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
  };
  // Hue 0...360 degrees, saturation and lightness 0...100 percent.
  struct HSL {
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;
    friend bool operator==(const HSL&, const HSL&) = default;
  };
  // Role key ("Brand", "OnBrandVar1", ...) to colour text.
  using RoleMap = std::map<std::string, std::string>;

  static constexpr std::string_view kLogComponent = "Color Scheme Generator";
  static constexpr std::string_view kDarkOnColor = "#242424";
  static constexpr std::string_view kLightOnColor = "#ffffff";
  // Where neither reaches the readable contrast: mid tones.
  static constexpr std::string_view kDarkestOnColor = "#000000";
  // The contrast text needs to be read (WCAG AA for body text).
  static constexpr double kReadableContrast = 4.5;

  // The 14 brand roles of brand colour `brand`.
  static RoleMap brandPalette(std::string_view brand);
  // The 6 accent roles of accent colour `accent`.
  static RoleMap accentPalette(std::string_view accent);

  // "#abc", "abc", "#aabbcc" or "aabbcc" (trimmed); anything else is logged as an error and reads as black.
  static RGB hexToRGB(std::string_view text);
  static HSL rgbToHSL(RGB rgb);
  static RGB hslToRGB(double hue, double saturation, double lightness);
  static double hueToRGB(double p, double q, double t);
  // Clamps each value into its range, logging a warning for each one that was outside. NaN passes unchecked.
  static HSL validateHSL(double hue, double saturation, double lightness);
  static double relativeLuminance(RGB rgb);
  static double contrastRatio(double luminanceA, double luminanceB);
  // A colour of the same hue and saturation whose contrast against `text` is `targetRatio` (within
  // `tolerance`), found by bisecting the lightness at most `steps` times; "#rrggbb" in lower case.
  static std::string adjustLightnessForContrast(std::string_view text,
                                                double targetRatio,
                                                int steps = 20,
                                                double tolerance = 0.01);
  // The colour of text on `text`: "#242424" where it is readable and stands out at least as well as white,
  // else "#ffffff" where that is readable, else whichever of black and white stands out more (mid tones, where
  // one of the two always is).
  static std::string onColor(std::string_view text);

  // "#rrggbb", lower case.
  static std::string format(RGB rgb);
};

}  // namespace orvanta
