#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The modifier keys of the desktop, in the order a combination names them.
enum class ModifierKey { control, alt, shift, super };

// How the desktop labels a modifier key: "Ctrl", "Alt", "Shift" and "Super" (the key with the logo; there is
// no Command key on a Linux keyboard).
std::string_view modifierKeyName(ModifierKey key);

// A key combination as a person reads it: the modifiers in the fixed order above, then the key, joined by
// " + " ("Super + Escape"). The spaces are non-breaking, so a wrapping text never splits a combination over
// two lines. An empty `key` names the modifiers alone.
std::string keyCombinationText(const std::vector<ModifierKey>& modifiers, std::string_view key);

// The one combination that ends the privacy curtain at the computer.
std::string privacyCurtainEndKeysText();

}  // namespace orvanta
