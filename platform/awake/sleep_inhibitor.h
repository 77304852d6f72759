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

// The Road's display wake and display hold, in plain C++: waking the display and keeping it on.
class DisplayWake {
 public:
  virtual ~DisplayWake() = default;
  virtual void wakeDisplay() = 0;
  virtual std::unique_ptr<AwakeHold> holdDisplay(const std::string& reason) = 0;
};

}  // namespace platform::awake
