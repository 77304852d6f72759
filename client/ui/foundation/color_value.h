#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// One opaque-or-translucent sRGB colour as the palettes hold it: red, green, blue and alpha, each 0...1.
struct ColorValue {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double alpha = 1.0;

  friend bool operator==(const ColorValue&, const ColorValue&) = default;

  // The colour of a hexadecimal text as branding and the built-in palettes write it: every "#" is dropped
  // anywhere in the text, leading white space is skipped, an optional "0x"/"0X" follows, then hexadecimal
  // digits up to the first other character; the low 24 bits of that number are 0xRRGGBB. No digit gives
  // nothing. A number too large for 64 bits counts as all ones, so its low 24 bits are white.
  static std::optional<ColorValue> fromHexText(std::string_view text);

  // From three 8-bit channels, alpha as given.
  static ColorValue fromRgb8(unsigned red, unsigned green, unsigned blue, double alpha = 1.0);

  // "#RRGGBB" in upper case: each channel times 255, truncated toward zero, after clamping it to 0...1 (a
  // channel that is not a number counts as 0). Alpha is not part of the text.
  std::string hexString() const;

  // The same channel conversion, one channel at a time.
  static unsigned channelTo8Bit(double channel);
};

}  // namespace orvanta
