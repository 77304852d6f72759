#pragma once

#include <memory>
#include <string>

namespace platform {

// What the desktop session around the X server is. On a Wayland session the X server the client talks to is
// a rootless XWayland: its root window reads black and input sent to it reaches only other X clients, so the
// screen can be neither shared nor controlled through it.
struct DesktopSessionFacts {
  // XDG_SESSION_TYPE as the session set it ("x11", "wayland", "tty", or empty).
  std::string sessionType;
  // WAYLAND_DISPLAY is set.
  bool waylandDisplay = false;
  // The X server is XWayland (its XWAYLAND extension, or monitors it names "XWAYLAND<n>").
  bool xwayland = false;

  bool operator==(const DesktopSessionFacts&) const = default;
};

// Whether the screen a person sees can be read and driven through the X server. The server decides it: an
// XWayland shows only its own windows, whatever the environment says, and a full X server (Xorg, Xvfb) shows
// the whole screen even when the environment was inherited from a Wayland session.
bool screenReachableThroughX(const DesktopSessionFacts& facts);

// The facts as one line for the log: "session type wayland, WAYLAND_DISPLAY set, X server XWayland".
std::string describe(const DesktopSessionFacts& facts);

class DesktopSession {
 public:
  virtual ~DesktopSession() = default;

  // Read once, on first use; later calls give the same answer.
  virtual DesktopSessionFacts facts() = 0;
  bool screenReachable() { return screenReachableThroughX(facts()); }
};

// The session of this process's environment and of the X server of $DISPLAY.
std::unique_ptr<DesktopSession> makeX11DesktopSession();

}  // namespace platform
