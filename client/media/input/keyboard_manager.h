#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvanta {

// Turns the key names and characters the technician's browser sends into virtual key codes, and tells which
// names are modifier keys. A virtual key code is the numbering the technician side and the hot keys share
// (Escape 53, A 0, Tab 48, ...); virtual_key_keysyms.h turns it into an X keysym. The lookups keep no state:
// any instance answers the same, so callers may make one per use or share one.
class KeyboardManager final {
 public:
  // By exact, case-sensitive name ("Escape", "escape", "Esc" and "esc" are known, "ESC" is not).
  std::optional<uint16_t> keyCode(std::string_view keyName) const;
  // By one character of the US layout, in either shift state ("a" and "A" are both 0); any other text, the
  // empty one and texts of two or more characters included, gives none.
  std::optional<uint16_t> keyCodeForCharacter(std::string_view character) const;
  // True for exactly "Meta", "tab", "Tab", "Control" and "Alt" ("Shift" is not one).
  bool isModifierKey(std::string_view keyName) const;
};

}  // namespace orvanta
