#include "client/ui/foundation/focus_options_rules.h"

namespace orvanta {

std::optional<bool> FocusOptionsRules::explicitFocusability(const IndicatorProperties& properties,
                                                            bool fullKeyboardAccess,
                                                            bool focusable) {
  if (properties.isButton && !properties.forceExplicitFocus && fullKeyboardAccess)
    return std::nullopt;
  return focusable;
}

}  // namespace orvanta
