#include "client/ui/foundation/color_scheme_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/hex.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr int kSteps = 20;
constexpr double kTolerance = 0.01;
constexpr std::string_view kLightGray = "#f2f2f2";

ApplicationLogger& colorSchemeGeneratorLogger() {
  return Logging::shared().logger();
}

bool isBlankOrNewline(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A signed hexadecimal number made of an optional sign and digits only, as its 64-bit two's-complement bits.
std::optional<std::uint64_t> parseSignedHex(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 15)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = hexDigitValue(c);
    if (digit < 0)
      return std::nullopt;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return negative ? ~value + 1 : value;
}

// The shortest text that reads back as `value`, whole numbers with ".0", very small and very large ones in
// exponent form ("1e-05", "1e+16").
std::string describe(double value) {
  if (std::isnan(value))
    return "nan";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char buffer[64];
  double magnitude = std::fabs(value);
  bool exponent = magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16);
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  if (!exponent && text.find('.') == std::string::npos)
    text += ".0";
  return text;
}

std::uint8_t toChannel(double unit) {
  double scaled = std::round(unit * 255.0);
  if (std::isnan(scaled) || scaled <= 0.0)
    return 0;
  if (scaled >= 255.0)
    return 255;
  return static_cast<std::uint8_t>(scaled);
}

double luminanceOf(std::string_view text) {
  return ColorSchemeGenerator::relativeLuminance(ColorSchemeGenerator::hexToRGB(text));
}

}  // namespace

ColorSchemeGenerator::RGB ColorSchemeGenerator::hexToRGB(std::string_view text) {
  while (!text.empty() && isBlankOrNewline(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlankOrNewline(text.back()))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '#')
    text.remove_prefix(1);
  std::string digits(text);
  if (digits.size() == 3)
    digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  std::optional<std::uint64_t> value;
  if (digits.size() == 6)
    value = parseSignedHex(digits);
  if (!value) {
    colorSchemeGeneratorLogger().error(kLogComponent, "Invalid hex color format.");
    return {};
  }
  return {static_cast<std::uint8_t>((*value >> 16) & 0xFF), static_cast<std::uint8_t>((*value >> 8) & 0xFF),
          static_cast<std::uint8_t>(*value & 0xFF)};
}

ColorSchemeGenerator::HSL ColorSchemeGenerator::validateHSL(double hue, double saturation, double lightness) {
  auto check = [](double value, double upper, const char* what) {
    if (value < 0.0 || value > upper) {
      colorSchemeGeneratorLogger().warning(kLogComponent, std::string(what) + " must be between 0 and " +
                                                              (upper == 360.0 ? "360" : "100") +
                                                              ", but was " + describe(value) + ".");
      return value < 0.0 ? 0.0 : upper;
    }
    return value;
  };
  HSL result;
  result.hue = check(hue, 360.0, "Hue");
  result.saturation = check(saturation, 100.0, "Saturation");
  result.lightness = check(lightness, 100.0, "Lightness");
  return result;
}

ColorSchemeGenerator::HSL ColorSchemeGenerator::rgbToHSL(RGB rgb) {
  double r = rgb.red / 255.0;
  double g = rgb.green / 255.0;
  double b = rgb.blue / 255.0;
  double max = std::max({r, g, b});
  double min = std::min({r, g, b});
  double l = (max + min) / 2.0;
  double d = max - min;
  double hue = 0.0;
  double saturation = 0.0;
  if (std::fabs(d) >= kEpsilon) {
    saturation = l > 0.5 ? d / (2.0 - max - min) : d / (max + min);
    if (std::fabs(max - r) < kEpsilon)
      hue = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (std::fabs(max - g) < kEpsilon)
      hue = (b - r) / d + 2.0;
    else
      hue = (r - g) / d + 4.0;
    hue = hue / 6.0 * 360.0;
    saturation *= 100.0;
  }
  return validateHSL(hue, saturation, l * 100.0);
}

double ColorSchemeGenerator::hueToRGB(double p, double q, double t) {
  if (t < 0.0)
    t += 1.0;
  if (t > 1.0)
    t -= 1.0;
  if (t < 1.0 / 6.0)
    return p + (q - p) * 6.0 * t;
  if (t < 1.0 / 2.0)
    return q;
  if (t < 2.0 / 3.0)
    return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

ColorSchemeGenerator::RGB ColorSchemeGenerator::hslToRGB(double hue, double saturation, double lightness) {
  double s = saturation / 100.0;
  double l = lightness / 100.0;
  double r = l;
  double g = l;
  double b = l;
  if (s != 0.0) {
    double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    double p = 2.0 * l - q;
    double t = hue / 360.0;
    r = hueToRGB(p, q, t + 1.0 / 3.0);
    g = hueToRGB(p, q, t);
    b = hueToRGB(p, q, t - 1.0 / 3.0);
  }
  return {toChannel(r), toChannel(g), toChannel(b)};
}

double ColorSchemeGenerator::relativeLuminance(RGB rgb) {
  auto linear = [](std::uint8_t value) {
    double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb.red) + 0.7152 * linear(rgb.green) + 0.0722 * linear(rgb.blue);
}

double ColorSchemeGenerator::contrastRatio(double luminanceA, double luminanceB) {
  return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

std::string ColorSchemeGenerator::format(RGB rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
  return text;
}

std::string ColorSchemeGenerator::adjustLightnessForContrast(std::string_view text,
                                                             double targetRatio,
                                                             int steps,
                                                             double tolerance) {
  RGB rgb = hexToRGB(text);
  HSL hsl = rgbToHSL(rgb);
  double luminance = relativeLuminance(rgb);
  steps = std::max(steps, 0);
  // Dark colours get lighter variants, light colours darker ones.
  bool dark = luminance < 0.15;
  double low = dark ? hsl.lightness : 5.0;
  double high = dark ? 95.0 : hsl.lightness;
  double mid = hsl.lightness;
  for (int step = 0; step < steps; ++step) {
    mid = (high + low) / 2.0;
    HSL candidate = validateHSL(hsl.hue, hsl.saturation, mid);
    double candidateLuminance =
        relativeLuminance(hslToRGB(candidate.hue, candidate.saturation, candidate.lightness));
    double ratio = dark ? (candidateLuminance + 0.05) / (luminance + 0.05)
                        : (luminance + 0.05) / (candidateLuminance + 0.05);
    if (std::fabs(ratio - targetRatio) < tolerance)
      break;
    bool moveAway = ratio < targetRatio;
    if (dark == moveAway)
      low = mid;
    else
      high = mid;
  }
  HSL result = validateHSL(hsl.hue, hsl.saturation, mid);
  return format(hslToRGB(result.hue, result.saturation, result.lightness));
}

std::string ColorSchemeGenerator::onColor(std::string_view text) {
  const double luminance = luminanceOf(text);
  const double dark = contrastRatio(luminance, luminanceOf(kDarkOnColor));
  const double light = contrastRatio(luminance, luminanceOf(kLightOnColor));
  // Text must be readable: white on a light orange is not, however much darker text stands out more.
  if (dark >= kReadableContrast && dark >= light)
    return std::string(kDarkOnColor);
  if (light >= kReadableContrast)
    return std::string(kLightOnColor);
  const double darkest = contrastRatio(luminance, luminanceOf(kDarkestOnColor));
  return std::string(darkest >= light ? kDarkestOnColor : kLightOnColor);
}

ColorSchemeGenerator::RoleMap ColorSchemeGenerator::brandPalette(std::string_view brand) {
  std::string var1 = adjustLightnessForContrast(brand, 1.25, kSteps, kTolerance);
  std::string var2 = adjustLightnessForContrast(brand, 1.5, kSteps, kTolerance);
  std::string var3 = adjustLightnessForContrast(brand, 2.0, kSteps, kTolerance);

  HSL brandHsl = rgbToHSL(hexToRGB(brand));
  HSL veryLightHsl = validateHSL(brandHsl.hue, brandHsl.saturation, 95.0);
  std::string veryLight = format(hslToRGB(veryLightHsl.hue, veryLightHsl.saturation, veryLightHsl.lightness));
  std::string onVeryLight = onColor(veryLight);
  std::string onLight = contrastRatio(luminanceOf(kLightGray), luminanceOf(brand)) < 1.7
                            ? adjustLightnessForContrast(brand, 1.7, kSteps, kTolerance)
                            : std::string(brand);
  std::string onLightVar1 = adjustLightnessForContrast(onLight, 1.5, kSteps, kTolerance);
  // Each shade has the text colour that is readable on it.
  return {
      {"Brand", std::string(brand)},
      {"OnBrand", onColor(brand)},
      {"BrandVar1", var1},
      {"OnBrandVar1", onColor(var1)},
      {"BrandVar2", var2},
      {"OnBrandVar2", onColor(var2)},
      {"BrandVar3", var3},
      {"OnBrandVar3", onColor(var3)},
      {"BrandVeryLight", veryLight},
      {"OnBrandVeryLight", onVeryLight},
      {"BrandOnLight", onLight},
      {"OnBrandOnLight", onColor(onLight)},
      {"BrandOnLightVar1", onLightVar1},
      {"OnBrandOnLightVar1", onColor(onLightVar1)},
  };
}

ColorSchemeGenerator::RoleMap ColorSchemeGenerator::accentPalette(std::string_view accent) {
  std::string base = contrastRatio(luminanceOf(kLightGray), luminanceOf(accent)) < 2.0
                         ? adjustLightnessForContrast(accent, 2.0, kSteps, kTolerance)
                         : std::string(accent);
  std::string var1 = adjustLightnessForContrast(base, 1.5, kSteps, kTolerance);
  std::string var2 = adjustLightnessForContrast(base, 1.75, kSteps, kTolerance);
  return {
      {"Accent", base},     {"OnAccent", onColor(base)},
      {"AccentVar1", var1}, {"OnAccentVar1", onColor(var1)},
      {"AccentVar2", var2}, {"OnAccentVar2", onColor(var2)},
  };
}

}  // namespace orvanta
