#include "client/ui/foundation/font_scale.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

constexpr std::array<FontSpec, FontScale::kTextStyleCount> kStandardFonts = {{
    {34, FontWeight::regular},   // largeTitle
    {28, FontWeight::regular},   // title
    {22, FontWeight::regular},   // title2
    {20, FontWeight::regular},   // title3
    {17, FontWeight::semibold},  // headline
    {15, FontWeight::regular},   // subheadline
    {17, FontWeight::regular},   // body
    {16, FontWeight::regular},   // callout
    {13, FontWeight::regular},   // footnote
    {12, FontWeight::regular},   // caption
    {11, FontWeight::regular},   // caption2
}};

// The nearest point of the 0.1 grid (tenths divided by 10, which gives the double nearest to each tenth):
// 0.8 + 0.1 is 0.9000000000000001 in doubles, and sums like it would otherwise drift off the grid.
double onGrid(double value) {
  return std::round(value * 10.0) / 10.0;
}

}  // namespace

double FontScale::zoomedIn(double scale) {
  return std::min(onGrid(scale + kScaleStep), kMaxScale);
}

double FontScale::zoomedOut(double scale) {
  return std::max(onGrid(scale - kScaleStep), kMinScale);
}

FontSpec FontScale::standardFont(TextStyle style) {
  return kStandardFonts[static_cast<std::size_t>(style)];
}

FontSpec FontScale::scaledFont(TextStyle style, double scale) {
  FontSpec font = standardFont(style);
  font.pointSize *= scale;
  return font;
}

std::optional<TextStyle> FontScale::styleOf(const FontSpec& font) {
  for (std::size_t i = 0; i < kStandardFonts.size(); ++i) {
    if (kStandardFonts[i] == font)
      return static_cast<TextStyle>(i);
  }
  return std::nullopt;
}

FontSpec FontScale::scaledFont(const FontSpec& font, double scale) {
  if (auto style = styleOf(font))
    return scaledFont(*style, scale);
  return font;
}

}  // namespace orvanta
