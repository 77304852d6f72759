#include "recorder/accessibility/action.h"

#include "base/raw_values.h"

namespace kestrix {

const std::array<std::string_view, 11> kActionRawValues = {
    "AXPress", "AXIncrement", "AXDecrement", "AXConfirm",         "AXPick",          "AXCancel",
    "AXRaise", "AXShowMenu",  "AXDelete",    "AXShowAlternateUI", "AXShowDefaultUI",
};

std::optional<Action> actionFromRaw(std::string_view raw) {
  return orvanta::caseFromRawValue<Action>(kActionRawValues, raw);
}

}  // namespace kestrix
