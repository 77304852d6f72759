#pragma once

#include <cstdint>

namespace platform {

// One key, button or motion event of the X server, as the input monitor and the physical-input grab hand it
// on.
struct InputEvent {
  enum class Kind { keyPress, keyRelease, buttonPress, buttonRelease, motion };

  Kind kind = Kind::motion;
  // The pointer's position in root-window coordinates when the event was read; only for button and motion
  // events (key events leave it unset); motion events within one server millisecond share one position.
  bool hasPosition = false;
  int rootX = 0;
  int rootY = 0;
  uint32_t keycode = 0;  // key events: the X keycode
  uint32_t keysym = 0;   // key events: the keysym of the key's first level, 0 when it has none
  int button = 0;        // button events: 1 left, 2 middle, 3 right, 4-7 wheel
  uint64_t time = 0;     // the server's time stamp in milliseconds
  int sourceDevice = 0;  // the XInput2 slave device the event came from
  // True when the event entered through the core XTEST device: see injected_input.h.
  bool injected = false;

  bool operator==(const InputEvent&) const = default;
};

}  // namespace platform
