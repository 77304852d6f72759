#include "client/ui/foundation/standard_button_rules.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

std::optional<StandardButtonStyle> StandardButtonRules::styleFromRaw(long raw) {
  switch (raw) {
    case 0:
      return StandardButtonStyle::kPrimary;
    case 1:
      return StandardButtonStyle::kSecondary;
    case 2:
      return StandardButtonStyle::kAttention;
    default:
      return std::nullopt;
  }
}

ControlState StandardButtonRules::state(bool enabled, bool hovered) {
  if (!enabled)
    return ControlState::kDisabled;
  return hovered ? ControlState::kHovered : ControlState::kNormal;
}

StandardButtonRules::Roles StandardButtonRules::roles(StandardButtonStyle style, ControlState state) {
  // [style][state]: normal, hovered, disabled.
  static constexpr Roles kTable[3][3] = {
      {{"buttonPrimary", "onButtonPrimary", "buttonPrimaryBorder"},
       {"buttonPrimaryHover", "onButtonPrimaryHover", "buttonPrimaryHoverBorder"},
       {"buttonPrimaryDisabled", "onButtonPrimaryDisabled", "buttonPrimaryDisabledBorder"}},
      {{"buttonSecondary", "onButtonSecondary", "buttonSecondaryBorder"},
       {"buttonSecondaryHover", "onButtonSecondaryHover", "buttonSecondaryHoverBorder"},
       {"buttonSecondaryDisabled", "onButtonSecondaryDisabled", "buttonSecondaryDisabledBorder"}},
      {{"buttonAttention", "onButtonAttention", "buttonAttentionBorder"},
       {"buttonAttentionHover", "onButtonAttentionHover", "buttonAttentionHoverBorder"},
       {"buttonAttentionDisabled", "onButtonAttentionDisabled", "buttonAttentionDisabledBorder"}},
  };
  return kTable[static_cast<int>(style)][static_cast<int>(state)];
}

SizeF StandardButtonRules::size(double offeredWidth) {
  // An offer that is not a number (no layout yet) takes the smallest width.
  const double width = std::isnan(offeredWidth) ? kMinWidth : std::clamp(offeredWidth, kMinWidth, kMaxWidth);
  return {width, kHeight};
}

}  // namespace orvanta
