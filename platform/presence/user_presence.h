#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace platform::ipc {
class Bus;
}

namespace platform::presence {

// Whether a person is likely at the machine, for the agent's automatic prompt policy. A fact that cannot be
// read counts as "somebody is there" (not locked, no screen saver, displays awake, a user logged in, input just
// now): the decision then asks rather than starting a session unattended.
struct UserPresenceState {
  bool isScreenLocked = false;
  bool isScreenSaverRunning = false;
  bool areAllDisplaysAsleep = false;
  bool hasLoggedInUser = true;
  double secondsSinceLastInput = 0;

  bool operator==(const UserPresenceState&) const = default;
};

class UserPresenceStateProvider {
 public:
  virtual ~UserPresenceStateProvider() = default;
  // The five facts, read anew on every call. May block for up to about a second per bus question; safe from
  // any thread.
  virtual UserPresenceState currentState() = 0;
};

// The facts as the desktop gives them:
//   screen locked       logind's "LockedHint" of our session (found by our process id, else our user's session
//                       on seat0), over the system bus
//   screen saver        org.freedesktop.ScreenSaver GetActive on the session bus (its owner must be our user)
//   displays asleep     DPMS reports the monitors off, or no RandR output is on, on $DISPLAY
//   logged-in user      logind has an active user session on seat0
//   since last input    the X screen-saver extension's idle time on $DISPLAY
// Buses are opened on each call when none is given.
struct DesktopPresenceOptions {
  std::shared_ptr<ipc::Bus> systemBus;
  std::shared_ptr<ipc::Bus> sessionBus;
  std::chrono::milliseconds timeout{1000};
};
std::unique_ptr<UserPresenceStateProvider> makeDesktopPresenceStateProvider(
    DesktopPresenceOptions options = {});

// The single facts, each none when it cannot be read.
namespace logind {
std::optional<bool> sessionLocked(ipc::Bus& systemBus, std::chrono::milliseconds timeout);
std::optional<bool> activeUserOnSeat0(ipc::Bus& systemBus, std::chrono::milliseconds timeout);
}  // namespace logind
namespace x11 {
std::optional<double> secondsSinceLastInput();
std::optional<bool> allDisplaysAsleep();
}  // namespace x11

}  // namespace platform::presence
