#include "platform/x11/desktop_session.h"

namespace platform {

bool screenReachableThroughX(const DesktopSessionFacts& facts) {
  return !facts.xwayland;
}

std::string describe(const DesktopSessionFacts& facts) {
  return "session type " + (facts.sessionType.empty() ? std::string("unset") : facts.sessionType) +
         ", WAYLAND_DISPLAY " + (facts.waylandDisplay ? "set" : "unset") + ", X server " +
         (facts.xwayland ? "XWayland" : "not XWayland");
}

}  // namespace platform
