#include "client/ui/foundation/font_scale.h"

#include <cmath>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

bool onGrid(double scale) {
  return scale == std::round(scale * 10.0) / 10.0;
}

TEST(FontScaleTest, ZoomingStaysOnTheGridAndWithinTheBounds) {
  double scale = FontScale::kInitialScale;
  int presses = 0;
  while (scale < FontScale::kMaxScale && presses < 100) {
    scale = FontScale::zoomedIn(scale);
    ++presses;
    EXPECT_TRUE(onGrid(scale)) << scale;
  }
  EXPECT_EQ(presses, 22);
  EXPECT_EQ(scale, 3.0);
  EXPECT_EQ(FontScale::zoomedIn(scale), 3.0);

  presses = 0;
  while (scale > FontScale::kMinScale && presses < 100) {
    scale = FontScale::zoomedOut(scale);
    ++presses;
    EXPECT_TRUE(onGrid(scale)) << scale;
  }
  EXPECT_EQ(presses, 25);
  EXPECT_EQ(scale, 0.5);
  EXPECT_EQ(FontScale::zoomedOut(scale), 0.5);
  // Back from the lower bound to the start in three presses, landing exactly on it.
  EXPECT_EQ(FontScale::zoomedIn(FontScale::zoomedIn(FontScale::zoomedIn(scale))), 0.8);
}

TEST(FontScaleTest, TextStylesScaleWithoutRounding) {
  const struct {
    TextStyle style;
    double size;
    FontWeight weight;
  } cases[] = {
      {TextStyle::largeTitle, 34, FontWeight::regular}, {TextStyle::title, 28, FontWeight::regular},
      {TextStyle::title2, 22, FontWeight::regular},     {TextStyle::title3, 20, FontWeight::regular},
      {TextStyle::headline, 17, FontWeight::semibold},  {TextStyle::subheadline, 15, FontWeight::regular},
      {TextStyle::body, 17, FontWeight::regular},       {TextStyle::callout, 16, FontWeight::regular},
      {TextStyle::footnote, 13, FontWeight::regular},   {TextStyle::caption, 12, FontWeight::regular},
      {TextStyle::caption2, 11, FontWeight::regular},
  };
  for (const auto& c : cases) {
    auto font = FontScale::scaledFont(c.style, 0.8);
    EXPECT_DOUBLE_EQ(font.pointSize, c.size * 0.8);
    EXPECT_EQ(font.weight, c.weight);
    // A style's own standard font finds that style, so headline and body stay apart.
    EXPECT_EQ(FontScale::styleOf(FontScale::standardFont(c.style)), c.style);
  }
  EXPECT_DOUBLE_EQ(FontScale::scaledFont(TextStyle::body, 0.8).pointSize, 13.6);
}

TEST(FontScaleTest, FontsOfNoTextStyleStayUnchanged) {
  const FontSpec fixed{14, FontWeight::regular};
  EXPECT_EQ(FontScale::scaledFont(fixed, 2.0), fixed);
  const FontSpec semiboldBody{15, FontWeight::semibold};
  EXPECT_EQ(FontScale::scaledFont(semiboldBody, 2.0), semiboldBody);
  EXPECT_EQ(FontScale::scaledFont(FontSpec{17, FontWeight::semibold}, 2.0),
            (FontSpec{34, FontWeight::semibold}));
}

}  // namespace
}  // namespace orvanta
