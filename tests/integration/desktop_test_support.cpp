#include "tests/integration/desktop_test_support.h"

#include <chrono>
#include <functional>
#include <thread>

// Xlib last: its macros clash with other names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvanta::test {

namespace {

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A manager that ended leaves its check property on the root: the window it names must still be there.
bool managerRuns() {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  bool runs = false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
                         &type, &format, &items, &after, &data) == Success &&
      data && items == 1) {
    const Window check = *reinterpret_cast<unsigned long*>(data);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    runs = XGetWindowAttributes(display, check, &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  if (data)
    XFree(data);
  XCloseDisplay(display);
  return runs;
}

}  // namespace

std::string desktopName(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::bare:
      return "NoWindowManager";
    case DesktopKind::xfwm4Compositing:
      return "Xfwm4Compositing";
    case DesktopKind::openboxWithPicom:
      return "OpenboxWithPicom";
  }
  return "Unknown";
}

bool compositorRuns() {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  const bool owned = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
  XCloseDisplay(display);
  return owned;
}

std::string Desktop::start(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::bare:
      return {};
    case DesktopKind::xfwm4Compositing:
      // Its settings come from xfconfd, which the session bus starts for it.
      if (!manager_.start({"xfwm4", "--compositor=on", "--vblank=off", "--sm-client-disable"}))
        return "xfwm4 did not start (is the xfwm4 package installed?)";
      break;
    case DesktopKind::openboxWithPicom:
      if (!manager_.start({"openbox", "--sm-disable"}))
        return "openbox did not start (is the openbox package installed?)";
      break;
  }
  // Under load a manager takes seconds to come up; a compositor too, once the manager runs.
  if (!waitFor(managerRuns, 60s))
    return desktopName(kind) + ": the window manager never put its check window on the root";
  if (kind == DesktopKind::openboxWithPicom &&
      !compositor_.start({"picom", "--backend", "xrender", "--no-fading-openclose"}))
    return "picom did not start (is the picom package installed?)";
  if (!waitFor(compositorRuns, 60s))
    return desktopName(kind) + ": no compositor took the screen's compositing selection";
  return {};
}

void Desktop::stop() {
  compositor_.stop();
  manager_.stop();
  waitFor([] { return !compositorRuns(); }, 10s);
}

}  // namespace orvanta::test
