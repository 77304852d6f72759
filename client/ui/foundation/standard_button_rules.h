#pragma once

#include <optional>
#include <string_view>

#include "client/ui/foundation/shape_geometry.h"

namespace orvanta {

// The look of the push button of the dialogs and screens: its style, its state and the palette roles and
// sizes they give.
enum class StandardButtonStyle { kPrimary = 0, kSecondary = 1, kAttention = 2 };

// The state a control is drawn in; a disabled control under the pointer is disabled, not hovered.
enum class ControlState { kNormal, kHovered, kDisabled };

class StandardButtonRules final {
 public:
  static constexpr double kMinWidth = 90;
  static constexpr double kMaxWidth = 200;
  static constexpr double kHeight = 35;
  static constexpr double kCornerRadius = 6;
  static constexpr double kBorderWidth = 1;

  // Palette roles of one style in one state; the border is drawn only under high contrast.
  struct Roles {
    std::string_view background;
    std::string_view text;
    std::string_view border;
    friend bool operator==(const Roles&, const Roles&) = default;
  };

  // The style of a stored raw value: 0, 1, 2; any other number gives none.
  static std::optional<StandardButtonStyle> styleFromRaw(long raw);
  static ControlState state(bool enabled, bool hovered);
  static Roles roles(StandardButtonStyle style, ControlState state);

  // The button takes the width its container offers, kept within 90...200, and is always 35 high.
  static SizeF size(double offeredWidth);
  // Rounded corners outside high contrast, square ones (and a border) under it.
  static double cornerRadius(bool highContrast) { return highContrast ? 0 : kCornerRadius; }
};

}  // namespace orvanta
