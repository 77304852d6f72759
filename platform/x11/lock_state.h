#pragma once

#include <memory>
#include <optional>

namespace platform {

// Whether the desktop session's screen is locked or its screensaver runs.
class LockState {
 public:
  virtual ~LockState() = default;

  // True while locked (or the screensaver is active), false when not, nothing when no source can tell.
  // May block for up to about a second on a slow D-Bus peer; safe from any thread.
  virtual std::optional<bool> screenLocked() = 0;
};

// Asks the session's org.freedesktop.ScreenSaver service over D-Bus (its owner must run as this user); when
// no such service answers, falls back to the XScreenSaver extension of $DISPLAY.
std::unique_ptr<LockState> makeX11LockState();

}  // namespace platform
