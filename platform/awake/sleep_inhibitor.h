#pragma once

#include <memory>
#include <string>

namespace platform::awake {

// A hold on the machine: while it lives the system does not sleep. Destroying it lets go.
class AwakeHold {
 public:
  virtual ~AwakeHold() = default;
};

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  // A hold with `why` shown to the user; null when the system refused it (logged).
  virtual std::unique_ptr<AwakeHold> hold(const std::string& why) = 0;
};

// logind's Inhibit("sleep:idle", <who>, why, "block") on the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the
// standard socket); the hold keeps the lock's file descriptor. Each call opens its own connection, so it may
// be called from any thread.
std::shared_ptr<SleepInhibitor> makeLogindSleepInhibitor(std::string who);

// Waking the display, keeping it on, and telling whether it has only just come back. Every member may be
// called from any thread.
class DisplayWake {
 public:
  virtual ~DisplayWake() = default;
  // Declares user activity, as real input would: the display comes back and the idle timers restart.
  // Returns without waiting for the desktop's answer.
  virtual void wakeDisplay() = 0;
  // Keeps the display from blanking while the hold lives; null when nothing could hold it (logged).
  virtual std::unique_ptr<AwakeHold> holdDisplay(const std::string& reason) = 0;
  // Whether the display last woke at most `withinSeconds` ago (a NaN window: false). The first call starts
  // watching, so a wake before it is not seen.
  virtual bool wasWokenRecently(double withinSeconds) = 0;
};

}  // namespace platform::awake
