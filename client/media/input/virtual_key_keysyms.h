#pragma once

#include <cstdint>
#include <optional>

namespace orvanta {

// The X keysym of a virtual key code (see keyboard_manager.h): the key's unshifted symbol in the US layout
// ("A" key 0 gives the keysym of "a"), the left-hand key for modifiers ("Meta" 55 gives Super_L). Codes
// without an X counterpart (the function key, the codes no key has) give none.
std::optional<uint32_t> keysymForVirtualKey(uint16_t code);

}  // namespace orvanta
