#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/awake/sleep_inhibitor.h"

namespace platform::ipc {
class Bus;
}

namespace platform::awake {

// The X server's side of the display: its screen saver and the monitor's power level.
class X11ScreenSaver {
 public:
  virtual ~X11ScreenSaver() = default;
  // Suspends the screen saver (and the monitor's power saving) while the hold lives. The server ends a
  // suspension when its client leaves, so the hold keeps its own connection open. Null without a server.
  virtual std::unique_ptr<AwakeHold> suspend() = 0;
  // Turns the monitor on and restarts the screen saver's idle timer, as input would.
  virtual void resetAndPowerOn() = 0;
  // Calls `woke` (on a thread of its own) each time the screen saver turns off; the watch ends when the
  // result is destroyed. Null without a server.
  virtual std::unique_ptr<AwakeHold> watchWakes(std::function<void()> woke) = 0;
};

// The X server of $DISPLAY, reached through the MIT-SCREEN-SAVER and DPMS extensions.
std::shared_ptr<X11ScreenSaver> makeX11ScreenSaver();

struct ScreenSaverDisplayWakeOptions {
  using Clock = std::chrono::steady_clock;
  // A connection of its own for each hold: the screen-saver service drops a hold when its caller leaves the
  // bus. A new session-bus connection when empty.
  std::function<std::shared_ptr<ipc::Bus>()> openHoldBus;
  // The connection for user-activity declarations and the ActiveChanged watch; the process's shared session
  // bus when empty.
  std::function<std::shared_ptr<ipc::Bus>()> eventBus;
  // None: the X server is left alone.
  std::shared_ptr<X11ScreenSaver> x11;
  // The clock of the wake times; the steady clock when empty.
  std::function<Clock::time_point()> now;
  // Who holds the display, as the desktop shows it.
  std::string applicationName = "Orvanta";
};

// The desktop's display wake: org.freedesktop.ScreenSaver on the session bus (Inhibit / UnInhibit for the
// hold, SimulateUserActivity to wake, ActiveChanged(false) as a wake) together with the X server's screen
// saver. Wake times are kept under a lock; the watches start with the first `wasWokenRecently` and last as
// long as the object.
class ScreenSaverDisplayWake final : public DisplayWake {
 public:
  static constexpr const char* kService = "org.freedesktop.ScreenSaver";
  static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
  static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

  explicit ScreenSaverDisplayWake(ScreenSaverDisplayWakeOptions options);
  ~ScreenSaverDisplayWake() override;

  void wakeDisplay() override;
  std::unique_ptr<AwakeHold> holdDisplay(const std::string& reason) override;
  bool wasWokenRecently(double withinSeconds) override;

  // Installs the wake watches once; later calls do nothing.
  void startObservingWake();
  // Stores now as the last wake.
  void recordWake();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The desktop's display wake with every default: new session-bus connections, the shared one, and the X
// server of $DISPLAY.
std::shared_ptr<ScreenSaverDisplayWake> makeDesktopDisplayWake(std::string applicationName = "Orvanta");

}  // namespace platform::awake
