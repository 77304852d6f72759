#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <mutex>

#include "platform/accessibility/window_stacking.h"
#include "platform/x11/x11_support.h"

namespace platform {
namespace {

// The _NET_WM_PID of a window; 0 when it has none.
int32_t windowPid(Display* display, Window window, Atom pidAtom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  int32_t pid = 0;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) {
    pid = static_cast<int32_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr)
    XFree(data);
  return pid;
}

// The pid of a top-level window or, inside a window manager's frame, of the client it holds (two levels).
int32_t topLevelPid(Display* display, Window window, Atom pidAtom, int depth) {
  if (int32_t pid = windowPid(display, window, pidAtom); pid != 0 || depth == 0)
    return pid;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int32_t pid = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    for (unsigned int index = 0; index < count && pid == 0; ++index)
      pid = topLevelPid(display, children[index], pidAtom, depth - 1);
  }
  if (children != nullptr)
    XFree(children);
  return pid;
}

}  // namespace

std::vector<StackedWindow> x11WindowsTopToBottom() {
  // One connection for the process, used under a lock: hit tests come one at a time anyway.
  static std::mutex lock;
  static Display* display = nullptr;
  std::lock_guard guard(lock);
  if (display == nullptr)
    display = x11::openDisplay();
  if (display == nullptr)
    return {};
  std::vector<StackedWindow> windows;
  x11::withErrorTrap(display, [&] {
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
      return;
    // XQueryTree lists bottom to top.
    for (unsigned int index = count; index-- > 0;) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[index], &attributes) == 0 ||
          attributes.map_state != IsViewable || attributes.c_class == InputOnly)
        continue;
      windows.push_back({topLevelPid(display, children[index], pidAtom, 2),
                         {static_cast<double>(attributes.x), static_cast<double>(attributes.y),
                          static_cast<double>(attributes.width), static_cast<double>(attributes.height)}});
    }
    if (children != nullptr)
      XFree(children);
  });
  return windows;
}

}  // namespace platform
