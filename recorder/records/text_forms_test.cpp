#include "recorder/records/text_forms.h"

#include <gtest/gtest.h>

#include "recorder/records/text_prefix.h"

namespace kestrix {
namespace {

TEST(TextForms, RectanglesAndPointsAreTruncatedTowardZero) {
  struct Case {
    double x, y, width, height;
    const char* rect;
    const char* point;
  };
  const Case cases[] = {
      {10.9, 20.0, 300.5, 40.0, "10, 20, 300, 40", "10, 20"},
      {-3.7, 0.2, 1440.0, 900.0, "-3, 0, 1440, 900", "-3, 0"},
      {-0.9, -1.0, 0, 0, "0, -1, 0, 0", "0, -1"},
      {0, 0, 0, 0, "0, 0, 0, 0", "0, 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rectText(c.x, c.y, c.width, c.height), c.rect);
    EXPECT_EQ(pointText(c.x, c.y), c.point);
  }
}

TEST(TextForms, MouseEventKindAndButtonNames) {
  struct Case {
    uint64_t code;
    const char* kind;
    const char* button;
  };
  const Case cases[] = {
      {1, "LeftDown", "Left"}, {2, "LeftUp", "Left"},  {3, "RightDown", "Right"}, {4, "RightUp", "Right"},
      {6, "Unknown", "Left"},  {0, "Unknown", "Left"}, {10, "Unknown", "Left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mouseEventTypeName(c.code), c.kind) << c.code;
    EXPECT_EQ(mouseButtonName(c.code), c.button) << c.code;
  }
}

TEST(TextForms, PointTextReadsBackOnlyWellFormedIntegers) {
  struct Case {
    const char* text;
    double x, y;
  };
  const Case cases[] = {
      {"812, 455", 812, 455}, {"", 0, 0},        {"812", 812, 0},
      {"812,455", 0, 0},      {"-3, +7", -3, 7}, {"1, 2, 3", 1, 2},
      {" 1, 2", 0, 2},        {"+-1, -", 0, 0},  {"99999999999999999999, 5", 0, 5},
      {"x, 12", 0, 12},
  };
  for (const auto& c : cases) {
    auto point = parsePointText(c.text);
    EXPECT_EQ(point, (LogPoint{c.x, c.y})) << c.text;
  }
}

TEST(TextPrefix, CutsAtCharactersNotBytes) {
  EXPECT_EQ(prefixCharacters("abcdef", 3), "abc");
  EXPECT_EQ(prefixCharacters("ab", 3), "ab");
  EXPECT_EQ(prefixCharacters("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");         // "été" -> "ét"
  EXPECT_EQ(prefixCharacters("\xF0\x9F\x94\xB4x", 1), "\xF0\x9F\x94\xB4");  // one emoji
  EXPECT_EQ(prefixCharacters("\xC3(", 1), "\xC3");                          // broken sequence: one byte
  EXPECT_EQ(prefixCharacters("\xE2\x82", 5), "\xE2\x82");                   // cut-off sequence
}

}  // namespace
}  // namespace kestrix
