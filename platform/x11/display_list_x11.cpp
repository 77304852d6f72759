#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <span>

#include "base/log/log.h"
#include "platform/x11/display_list.h"
#include "platform/x11/x11_support.h"

namespace platform {

void orderPrimaryFirst(std::vector<DisplayInfo>& displays) {
  auto primary =
      std::find_if(displays.begin(), displays.end(), [](const DisplayInfo& d) { return d.primary; });
  if (primary != displays.end())
    std::rotate(displays.begin(), primary, primary + 1);
}

namespace {

constexpr std::string_view kDisplayListX11Component = "X11 Displays";

std::optional<EdidIdentity> readEdid(Display* display, RROutput output) {
  Atom edidAtom = XInternAtom(display, RR_PROPERTY_RANDR_EDID, True);
  if (edidAtom == None)
    return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::optional<EdidIdentity> identity;
  int error = x11::withErrorTrap(display, [&] {
    if (XRRGetOutputProperty(display, output, edidAtom, 0, 256, False, False, AnyPropertyType, &type, &format,
                             &count, &remaining, &data) != Success) {
      data = nullptr;
    }
  });
  if (error == 0 && data != nullptr && type == XA_INTEGER && format == 8)
    identity = parseEdid(std::span<const uint8_t>(data, count));
  if (data != nullptr)
    XFree(data);
  return identity;
}

std::string atomName(Display* display, Atom atom) {
  std::string name;
  if (char* text = XGetAtomName(display, atom)) {
    name = text;
    XFree(text);
  }
  return name;
}

class X11DisplayList final : public DisplayList {
 public:
  std::vector<DisplayInfo> displays() override {
    Display* display = x11::openDisplay();
    if (display == nullptr) {
      log(LogLevel::error, kDisplayListX11Component, "Cannot open the X display");
      return {};
    }
    std::vector<DisplayInfo> result;
    {
      x11::ConnectionUse use;
      result = query(display);
    }
    x11::closeDisplay(display);
    return result;
  }

 private:
  static std::vector<DisplayInfo> query(Display* display) {
    std::vector<DisplayInfo> result;
    Window root = DefaultRootWindow(display);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    bool monitorsAvailable = XRRQueryExtension(display, &eventBase, &errorBase) &&
                             XRRQueryVersion(display, &major, &minor) &&
                             (major > 1 || (major == 1 && minor >= 5));
    if (monitorsAvailable) {
      int count = 0;
      XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
      for (int i = 0; monitors != nullptr && i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        DisplayInfo info;
        info.id = static_cast<uint32_t>(monitor.name);
        info.name = atomName(display, monitor.name);
        info.frame = Rect{monitor.x, monitor.y, monitor.width, monitor.height};
        info.widthMillimeters = monitor.mwidth;
        info.heightMillimeters = monitor.mheight;
        info.primary = monitor.primary != 0;
        if (monitor.noutput > 0)
          info.edid = readEdid(display, monitor.outputs[0]);
        if (!info.frame.isEmpty() && info.id != 0)
          result.push_back(std::move(info));
      }
      if (monitors != nullptr)
        XRRFreeMonitors(monitors);
    }
    if (result.empty() && !monitorsAvailable) {
      // Without RandR 1.5 the X screen is the one display.
      int screen = DefaultScreen(display);
      DisplayInfo info;
      info.id = static_cast<uint32_t>(XInternAtom(display, "default", False));
      info.name = "default";
      info.frame = Rect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
      info.widthMillimeters = DisplayWidthMM(display, screen);
      info.heightMillimeters = DisplayHeightMM(display, screen);
      info.primary = true;
      result.push_back(std::move(info));
    }
    orderPrimaryFirst(result);
    return result;
  }
};

}  // namespace

std::unique_ptr<DisplayList> makeX11DisplayList() {
  return std::make_unique<X11DisplayList>();
}

}  // namespace platform
