#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/expected.h"

namespace platform {

// A key combination: the keysym of the key and the modifier masks of platform/input/modifiers.h.
struct KeyCombination {
  uint32_t keysym = 0;
  unsigned modifiers = 0;

  bool operator==(const KeyCombination&) const = default;
};

// A system-wide key combination held by this process while the object lives: the server delivers its presses
// and releases to us whichever window has the focus. NumLock does not change the combination. A key held
// down is reported once, however long the keyboard repeats it.
class KeyGrab {
 public:
  // Called on the grab's own thread: true for a press, false for a release.
  using Callback = std::function<void(bool pressed)>;

  virtual ~KeyGrab() = default;
};

// Makes a grab, or says why not: the combination is held by another client (or by another grab of this
// process), its keysym has no key, or there is no server.
using KeyGrabFactory =
    std::function<orvanta::Expected<std::unique_ptr<KeyGrab>>(const KeyCombination&, KeyGrab::Callback)>;

// Grabs on the X server named by $DISPLAY; each grab has a connection and a thread of its own.
orvanta::Expected<std::unique_ptr<KeyGrab>> makeX11KeyGrab(const KeyCombination& combination,
                                                           KeyGrab::Callback callback);

}  // namespace platform
