#include <deque>
#include <mutex>

#include "platform/input/pointer_windows.h"
#include "platform/x11/x11_support.h"

// Xlib last: its macros clash with names in other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

class X11PointerWindows final : public PointerWindows {
 public:
  explicit X11PointerWindows(Display* display)
      : display_(display),
        wmState_(XInternAtom(display, "WM_STATE", False)),
        wmPid_(XInternAtom(display, "_NET_WM_PID", False)) {}

  ~X11PointerWindows() override { x11::closeDisplay(display_); }

  std::optional<pid_t> processAt(int rootX, int rootY) override {
    std::lock_guard<std::mutex> guard(lock_);
    std::optional<pid_t> pid;
    // Windows may go away while they are looked at: errors only end the look-up.
    x11::withErrorTrap(display_, [&] {
      const Window root = DefaultRootWindow(display_);
      int x = 0;
      int y = 0;
      Window topLevel = 0;
      if (!XTranslateCoordinates(display_, root, root, rootX, rootY, &x, &y, &topLevel) || topLevel == 0)
        return;
      pid = processOf(clientWindow(topLevel));
    });
    return pid;
  }

 private:
  bool hasProperty(Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display_, window, property, 0, 0, False, AnyPropertyType, &type,
                                          &format, &items, &after, &data);
    if (data)
      XFree(data);
    return status == Success && type != None;
  }

  // The window a window manager frames (the nearest descendant marked with WM_STATE, breadth first), else the
  // window itself (no window manager: the top-level window is the client's).
  Window clientWindow(Window topLevel) {
    if (hasProperty(topLevel, wmState_))
      return topLevel;
    std::deque<Window> pending{topLevel};
    // Frames are shallow; the bound keeps a deep foreign tree from costing many round trips.
    for (int visited = 0; !pending.empty() && visited < 64; ++visited) {
      const Window window = pending.front();
      pending.pop_front();
      Window root = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, window, &root, &parent, &children, &count))
        continue;
      for (unsigned int index = 0; index < count; ++index) {
        if (hasProperty(children[index], wmState_)) {
          const Window found = children[index];
          XFree(children);
          return found;
        }
        pending.push_back(children[index]);
      }
      if (children)
        XFree(children);
    }
    return topLevel;
  }

  std::optional<pid_t> processOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display_, window, wmPid_, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 1 && data) {
      // Format 32 items come as longs.
      const long value = *reinterpret_cast<long*>(data);
      if (value > 0)
        pid = static_cast<pid_t>(value);
    }
    if (data)
      XFree(data);
    return pid;
  }

  std::mutex lock_;
  Display* const display_;
  const Atom wmState_;
  const Atom wmPid_;
};

}  // namespace

std::unique_ptr<PointerWindows> makeX11PointerWindows() {
  Display* display = x11::openDisplay();
  if (!display)
    return nullptr;
  return std::make_unique<X11PointerWindows>(display);
}

}  // namespace platform
