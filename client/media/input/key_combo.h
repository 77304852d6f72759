#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/input/key_grab.h"

namespace orvanta {

// A key combination: a virtual key code (see key.h) and modifier bits.
struct KeyCombo {
  // Modifier bits of `carbonModifiers`.
  static constexpr uint32_t commandKey = 0x100;  // Super on this platform
  static constexpr uint32_t shiftKey = 0x200;
  static constexpr uint32_t optionKey = 0x800;  // Alt
  static constexpr uint32_t controlKey = 0x1000;

  uint32_t carbonKeyCode = 0;
  uint32_t carbonModifiers = 0;

  bool operator==(const KeyCombo&) const = default;

  // The modifier symbols in the order Control, Option, Shift, Command, then the key's text (nothing for a
  // code no key has): Command+Escape reads "\u2318\u238B".
  std::string description() const;
  // The combination as the X server grabs it; none when the key has no X keysym.
  std::optional<platform::KeyCombination> platformCombination() const;
};

}  // namespace orvanta
