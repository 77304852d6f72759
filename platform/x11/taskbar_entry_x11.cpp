#include "platform/x11/taskbar_entry.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_support.h"

namespace platform {

namespace {

// Whether a window manager that follows the desktop's conventions runs on the screen.
bool windowManagerRuns(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display),
                                        XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                        XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                     data != nullptr && items == 1;
  if (data)
    XFree(data);
  return found;
}

std::vector<Atom> stateAtoms(Display* display, Window window, Atom state) {
  std::vector<Atom> atoms;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &items, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + items);
  }
  if (data)
    XFree(data);
  return atoms;
}

}  // namespace

bool setListedOnTaskbar(std::uint64_t id, bool listed) {
  Display* display = x11::openDisplay();
  if (display == nullptr)
    return false;
  const Window window = static_cast<Window>(id);
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  bool done = false;
  const int error = x11::withErrorTrap(display, [&] {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
      return;
    if (attributes.map_state != IsUnmapped && windowManagerRuns(display)) {
      XEvent message{};
      message.xclient.type = ClientMessage;
      message.xclient.window = window;
      message.xclient.message_type = state;
      message.xclient.format = 32;
      message.xclient.data.l[0] = listed ? 0 : 1;  // remove, add
      message.xclient.data.l[1] = static_cast<long>(skip);
      message.xclient.data.l[3] = 1;  // from an application
      XSendEvent(display, DefaultRootWindow(display), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &message);
      done = true;
      return;
    }
    std::vector<Atom> atoms = stateAtoms(display, window, state);
    atoms.erase(std::remove(atoms.begin(), atoms.end(), skip), atoms.end());
    if (!listed)
      atoms.push_back(skip);
    if (atoms.empty()) {
      XDeleteProperty(display, window, state);
    } else {
      XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    }
    done = true;
  });
  x11::closeDisplay(display);
  return done && error == 0;
}

}  // namespace platform
