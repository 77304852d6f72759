#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/x11/desktop_session.h"
#include "platform/x11/x11_support.h"

// Xlib last: its macros clash with other names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Newer XWayland servers announce themselves with an extension; every one names its monitors' outputs
// "XWAYLAND0", "XWAYLAND1", ... (a server without RandR is no XWayland).
bool serverIsXWayland(Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error))
    return true;
  x11::ConnectionUse use;
  if (!XRRQueryExtension(display, &event, &error))
    return false;
  bool found = false;
  x11::withErrorTrap(display, [&] {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr)
      return;
    for (int i = 0; i < resources->noutput && !found; ++i) {
      XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
      if (output == nullptr)
        continue;
      found = output->name != nullptr && std::string_view(output->name).starts_with("XWAYLAND");
      XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
  });
  return found;
}

class X11DesktopSession final : public DesktopSession {
 public:
  DesktopSessionFacts facts() override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!facts_) {
      DesktopSessionFacts read;
      if (const char* type = std::getenv("XDG_SESSION_TYPE"))
        read.sessionType = type;
      read.waylandDisplay = isSet("WAYLAND_DISPLAY");
      if (Display* display = x11::openDisplay()) {
        read.xwayland = serverIsXWayland(display);
        x11::closeDisplay(display);
      }
      facts_ = read;
    }
    return *facts_;
  }

 private:
  std::mutex lock_;
  std::optional<DesktopSessionFacts> facts_;
};

}  // namespace

std::unique_ptr<DesktopSession> makeX11DesktopSession() {
  return std::make_unique<X11DesktopSession>();
}

}  // namespace platform
