#include "tests/integration/x11_test_windows.h"

// Last: Xlib defines macros (None, Status) that clash with names in other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvanta::test {
namespace {

// A window that goes between the listing and the look at it (a closing popup) is no fault of the caller's:
// Xlib's own handler would end the test program over it.
int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

std::vector<XWindowInfo> topLevelWindows() {
  std::vector<XWindowInfo> windows;
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return windows;
  const XErrorHandler previous = XSetErrorHandler(ignoreError);
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes))
        continue;
      XWindowInfo window;
      window.id = children[i];
      window.x = attributes.x;
      window.y = attributes.y;
      window.width = attributes.width;
      window.height = attributes.height;
      window.viewable = attributes.map_state == IsViewable;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0;
      unsigned long remaining = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, children[i], netWmName, 0, 1024, False, AnyPropertyType, &type, &format,
                             &items, &remaining, &data) == Success &&
          data) {
        window.title.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
      }
      data = nullptr;
      if (XGetWindowProperty(display, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                             &remaining, &data) == Success &&
          data) {
        if (items == 1)
          window.pid = *reinterpret_cast<long*>(data);
        XFree(data);
      }
      Window owner = 0;
      if (XGetTransientForHint(display, children[i], &owner))
        window.transientFor = owner;
      windows.push_back(window);
    }
    if (children)
      XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return windows;
}

}  // namespace orvanta::test
