#pragma once

#include <cstdint>

namespace platform {

// Marks a window that covers a whole screen, drawn on top of everything, as one a compositing manager must go
// on drawing the screen under (_NET_WM_BYPASS_COMPOSITOR = 2). A manager that takes such a window for a
// full-screen game or video stops compositing while it shows: the screen keeps what it showed then, and
// windows that open later reach it black or not at all. Written before the window is mapped, where the manager
// reads it. False when no display answers or the window is gone.
bool keepCompositedUnder(std::uint64_t window);

}  // namespace platform
