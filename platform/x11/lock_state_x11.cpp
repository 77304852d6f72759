#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <unistd.h>

#include <chrono>

#include "platform/ipc/shared_session_bus.h"
#include "platform/x11/lock_state.h"
#include "platform/x11/screen_saver_query.h"
#include "platform/x11/x11_support.h"

namespace platform {

namespace {

constexpr std::chrono::milliseconds kTimeout{1000};

std::optional<bool> askXScreenSaver() {
  Display* display = x11::openDisplay();
  if (display == nullptr)
    return std::nullopt;
  std::optional<bool> result;
  {
    x11::ConnectionUse use;
    int eventBase = 0;
    int errorBase = 0;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
      if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
        if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
          result = info->state == ScreenSaverOn;
        XFree(info);
      }
    }
  }
  x11::closeDisplay(display);
  return result;
}

class X11LockState final : public LockState {
 public:
  std::optional<bool> screenLocked() override {
    if (auto bus = ipc::sharedSessionBus()) {
      if (auto answer = queryScreenSaverActive(*bus, getuid(), kTimeout))
        return answer;
    }
    return askXScreenSaver();
  }
};

}  // namespace

std::unique_ptr<LockState> makeX11LockState() {
  return std::make_unique<X11LockState>();
}

}  // namespace platform
