#pragma once

#include <cstdint>

namespace platform {

// Lists a top-level window on the desktop's task bar, or leaves it off (the window's
// _NET_WM_STATE_SKIP_TASKBAR). A window manager changes the state of a mapped window when asked by a client
// message to the root; a withdrawn window, or any window while no window manager runs, gets its state property
// written directly, which is what a window manager reads when the window is mapped. False when no display
// answers or the window is gone.
bool setListedOnTaskbar(std::uint64_t window, bool listed);

}  // namespace platform
