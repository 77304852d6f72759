#include "recorder/accessibility/action.h"

#include "recorder/accessibility/raw_name_table.h"

namespace kestrix {

const std::array<std::string_view, 11> kActionRawValues = {
    "AXPress", "AXIncrement", "AXDecrement", "AXConfirm",         "AXPick",          "AXCancel",
    "AXRaise", "AXShowMenu",  "AXDelete",    "AXShowAlternateUI", "AXShowDefaultUI",
};

std::optional<Action> actionFromRaw(std::string_view raw) {
  static const RawNameTable<Action, 11> table(kActionRawValues);
  return table.find(raw);
}

}  // namespace kestrix
