#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvanta {

// The text styles whose sizes follow the session views' zoom factor.
enum class TextStyle {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  subheadline,
  body,
  callout,
  footnote,
  caption,
  caption2,
};

enum class FontWeight { regular, semibold };

// A system font as the zoom rules see it: size in points and weight.
struct FontSpec {
  double pointSize = 0.0;
  FontWeight weight = FontWeight::regular;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The zoom rules of the session views' text: one factor between 0.5 and 3.0, 0.8 at start, moved in steps
// of 0.1. Steps land on the 0.1 grid before the bounds apply, so repeated steps never drift off it.
struct FontScale {
  static constexpr double kInitialScale = 0.8;
  static constexpr double kMinScale = 0.5;
  static constexpr double kMaxScale = 3.0;
  static constexpr double kScaleStep = 0.1;
  static constexpr std::size_t kTextStyleCount = 11;

  static double zoomedIn(double scale);
  static double zoomedOut(double scale);

  // The unscaled font of a text style.
  static FontSpec standardFont(TextStyle style);
  // The style's font at `scale` (sizes are not rounded: body at 0.8 is 13.6 points).
  static FontSpec scaledFont(TextStyle style, double scale);
  // The scaled font of the text style whose standard font `font` is (the first in style order), or `font`
  // itself when it is none of them.
  static FontSpec scaledFont(const FontSpec& font, double scale);
  // The style of that standard font, first match in style order.
  static std::optional<TextStyle> styleOf(const FontSpec& font);
};

}  // namespace orvanta
