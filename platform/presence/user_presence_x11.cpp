#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/presence/user_presence.h"
#include "platform/x11/x11_support.h"

namespace platform::presence::x11 {
namespace {

// A display connection for one question, closed again.
class DisplayConnection final {
 public:
  DisplayConnection() : display_(platform::x11::openDisplay()) {}
  ~DisplayConnection() {
    if (display_ != nullptr)
      platform::x11::closeDisplay(display_);
  }
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_;
};

}  // namespace

std::optional<double> secondsSinceLastInput() {
  DisplayConnection display;
  if (display.get() == nullptr)
    return std::nullopt;
  // Released before the connection closes (declared after it).
  platform::x11::ConnectionUse use;
  int eventBase = 0;
  int errorBase = 0;
  if (!XScreenSaverQueryExtension(display.get(), &eventBase, &errorBase))
    return std::nullopt;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr)
    return std::nullopt;
  std::optional<double> seconds;
  if (XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), info))
    seconds = static_cast<double>(info->idle) / 1000.0;
  XFree(info);
  return seconds;
}

std::optional<bool> allDisplaysAsleep() {
  DisplayConnection display;
  if (display.get() == nullptr)
    return std::nullopt;
  Display* dpy = display.get();
  // Released before the connection closes (declared after it).
  platform::x11::ConnectionUse use;

  int eventBase = 0;
  int errorBase = 0;
  if (DPMSQueryExtension(dpy, &eventBase, &errorBase) && DPMSCapable(dpy)) {
    CARD16 level = 0;
    BOOL enabled = False;
    if (DPMSInfo(dpy, &level, &enabled) && enabled && level != DPMSModeOn)
      return true;
  }

  if (!XRRQueryExtension(dpy, &eventBase, &errorBase))
    return std::nullopt;
  std::optional<bool> asleep;
  platform::x11::withErrorTrap(dpy, [&] {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    if (resources == nullptr)
      return;
    // An output is on while it drives a CRTC; none on (also no outputs at all) means every display sleeps.
    bool anyOn = false;
    for (int i = 0; i < resources->noutput && !anyOn; ++i) {
      XRROutputInfo* output = XRRGetOutputInfo(dpy, resources, resources->outputs[i]);
      if (output == nullptr)
        continue;
      anyOn = output->crtc != 0 && output->connection != RR_Disconnected;
      XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    asleep = !anyOn;
  });
  return asleep;
}

}  // namespace platform::presence::x11
