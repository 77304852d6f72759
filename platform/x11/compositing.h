#pragma once

#include <cstdint>

namespace platform {

// Whether a compositing manager draws the default screen of the display: it owns the screen's
// _NET_WM_CM_S<n> selection. Without one a window's see-through parts show black, not what lies beneath.
// False when no display answers.
bool compositorRuns();

// Marks a window that covers a whole screen, drawn on top of everything, as one a compositing manager must go
// on drawing the screen under (_NET_WM_BYPASS_COMPOSITOR = 2). Managers that take such a window for a
// full-screen game or video stop compositing while it shows and draw it directly, so every other window's
// updates stop reaching the screen, and a shaped window shows nothing of its own. Written before the window is
// mapped, where the manager reads it. False when no display answers or the window is gone.
bool keepCompositedUnder(std::uint64_t window);

}  // namespace platform
