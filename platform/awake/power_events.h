#pragma once

#include <functional>
#include <memory>

namespace platform::ipc {
class Bus;
}

namespace platform::awake {

// What the desktop tells about sleep and the screen lock. Each may be empty.
struct PowerEventHandlers {
  std::function<void()> willSleep;
  std::function<void()> didWake;
  std::function<void()> screenLocked;
  std::function<void()> screenUnlocked;
};

// Keeps the subscriptions; destroying it ends them (no handler runs after the destructor returned).
class PowerEventWatch {
 public:
  virtual ~PowerEventWatch() = default;
};

// logind's "PrepareForSleep" (true: about to sleep, false: woken) on the system bus, from the owner of
// "org.freedesktop.login1" only; the screen saver's "ActiveChanged" (true: locked) on the session bus, from a
// sender of our own user only. Handlers run on the buses' threads. A bus that is missing watches nothing.
std::unique_ptr<PowerEventWatch> watchPowerEvents(std::shared_ptr<ipc::Bus> systemBus,
                                                  std::shared_ptr<ipc::Bus> sessionBus,
                                                  PowerEventHandlers handlers);

}  // namespace platform::awake
