#pragma once

#include <cstdint>
#include <memory>

namespace platform {

enum class PointerButton { left = 1, middle = 2, right = 3 };

// Posts pointer and key events into the X server as if they came from an input device. Every call finishes
// with the server having processed the events (they are visible to other clients in order). Thread-safe;
// calls are serialised.
class InputInjector {
 public:
  // Wheel clicks posted by one scroll call at most, per axis.
  static constexpr int64_t maxScrollClicks = 1000;

  virtual ~InputInjector() = default;

  // Moves the pointer to the root-window position (pixels, origin top left of the X screen).
  virtual void moveTo(int x, int y) = 0;
  virtual void button(PointerButton button, bool pressed) = 0;
  // Scrolls under the current pointer: `up` lines up (negative: down) and `left` lines left (negative:
  // right), each line one click of wheel button 4/5 or 6/7; at most `maxScrollClicks` per axis.
  virtual void scroll(int64_t up, int64_t left) = 0;

  // How a key is pressed. `key`: the key that carries the keysym on any level, as it is; the held modifiers
  // decide what it produces. `character`: the keysym itself is to be produced, so Shift is held around the
  // key when the keysym sits on its shifted level and no Shift is held yet.
  enum class KeyMode { key, character };
  // Presses or releases the key of the keysym in the current keyboard layout. A keysym that no key carries is
  // bound to a spare keycode from its press to its release, and the mapping is restored after the release.
  // False when nothing could be posted (keysym 0, no spare keycode, no server).
  virtual bool key(uint32_t keysym, bool pressed, KeyMode mode) = 0;
};

// An injector with its own connection to the X server named by $DISPLAY; null when no server answers or the
// XTEST extension is missing.
std::unique_ptr<InputInjector> makeX11InputInjector();

}  // namespace platform
