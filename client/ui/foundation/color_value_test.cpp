#include "client/ui/foundation/color_value.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct HexCase {
  const char* text;
  std::optional<ColorValue> expected;
};

TEST(ColorValueTest, HexTextReadsLikeTheBrandingColours) {
  const auto a1b2c3 = ColorValue::fromRgb8(0xA1, 0xB2, 0xC3);
  const HexCase cases[] = {
      {"#A1B2C3", a1b2c3},
      {"A1B2C3", a1b2c3},
      {"0XA1B2C3", a1b2c3},
      {"##A1B2C3", a1b2c3},
      {"A1#B2#C3", a1b2c3},
      {"  #a1b2c3 trailing", a1b2c3},
      // No shorthand: three digits are the number 0xFFF.
      {"#FFF", ColorValue::fromRgb8(0, 15, 255)},
      // Only the low 24 bits count.
      {"#AABBCCDD", ColorValue::fromRgb8(0xBB, 0xCC, 0xDD)},
      // A number beyond 64 bits reads as all ones.
      {"#123456789ABCDEF0123", ColorValue::fromRgb8(255, 255, 255)},
      // "0x" without a digit after it is the number 0.
      {"0xg", ColorValue::fromRgb8(0, 0, 0)},
      {"zz", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"-A1B2C3", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColorValue::fromHexText(c.text), c.expected) << c.text;
}

TEST(ColorValueTest, HexStringTruncatesEachChannel) {
  EXPECT_EQ((ColorValue{1.0, 0.5, 0.0, 1.0}).hexString(), "#FF7F00");
  EXPECT_EQ((ColorValue{0.0, 0.0, 0.0, 0.3}).hexString(), "#000000");
  const auto dark = ColorValue::fromHexText("#0D0D0D");
  ASSERT_TRUE(dark);
  EXPECT_DOUBLE_EQ(dark->red, 13 / 255.0);
  EXPECT_DOUBLE_EQ(dark->alpha, 1.0);
  EXPECT_EQ(dark->hexString(), "#0D0D0D");
}

TEST(ColorValueTest, ChannelsOutsideTheRangeAreClampedBeforeConversion) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ((ColorValue{-0.5, 1.5, nan, 1.0}).hexString(), "#00FF00");
  EXPECT_EQ((ColorValue{inf, -inf, 1e300, 1.0}).hexString(), "#FF00FF");
}

}  // namespace
}  // namespace orvanta
