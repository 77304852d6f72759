#include "client/ui/foundation/color_value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "base/hex.h"

namespace orvanta {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<ColorValue> ColorValue::fromHexText(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  for (char c : text) {
    if (c != '#')
      digits.push_back(c);
  }
  std::size_t i = 0;
  while (i < digits.size() && isBlank(digits[i]))
    ++i;
  // "0x" counts as a prefix only when a digit follows it; otherwise the "0" is the number.
  if (i + 2 < digits.size() && digits[i] == '0' && (digits[i + 1] == 'x' || digits[i + 1] == 'X') &&
      hexDigitValue(digits[i + 2]) >= 0) {
    i += 2;
  }
  std::uint64_t value = 0;
  bool anyDigit = false;
  bool overflow = false;
  for (; i < digits.size(); ++i) {
    int digit = hexDigitValue(digits[i]);
    if (digit < 0)
      break;
    anyDigit = true;
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
      overflow = true;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  if (!anyDigit)
    return std::nullopt;
  if (overflow)
    value = std::numeric_limits<std::uint64_t>::max();
  return fromRgb8((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

ColorValue ColorValue::fromRgb8(unsigned red, unsigned green, unsigned blue, double alpha) {
  return ColorValue{red / 255.0, green / 255.0, blue / 255.0, alpha};
}

unsigned ColorValue::channelTo8Bit(double channel) {
  if (std::isnan(channel) || channel <= 0.0)
    return 0;
  if (channel >= 1.0)
    return 255;
  return static_cast<unsigned>(channel * 255.0);
}

std::string ColorValue::hexString() const {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", channelTo8Bit(red), channelTo8Bit(green),
                channelTo8Bit(blue));
  return text;
}

}  // namespace orvanta
