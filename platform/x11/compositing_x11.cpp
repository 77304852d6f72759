#include "platform/x11/compositing.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/x11/x11_support.h"

namespace platform {

bool keepCompositedUnder(std::uint64_t id) {
  Display* display = x11::openDisplay();
  if (display == nullptr)
    return false;
  // 2: the compositor is asked never to leave this window's screen uncomposited.
  const long neverBypass = 2;
  const int error = x11::withErrorTrap(display, [&] {
    XChangeProperty(display, static_cast<Window>(id),
                    XInternAtom(display, "_NET_WM_BYPASS_COMPOSITOR", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&neverBypass), 1);
  });
  x11::closeDisplay(display);
  return error == 0;
}

}  // namespace platform
