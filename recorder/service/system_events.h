#pragma once

#include <functional>
#include <memory>

#include "platform/accessibility/ax_types.h"

namespace kestrix {

// A change of the desktop the recorder notes: the front application changed, the screen was locked or
// unlocked, the machine is about to power off or sleep, or woke up.
struct SystemEvent {
  enum class Kind { applicationActivated, screenLocked, screenUnlocked, willPowerOff, willSleep, didWake };
  Kind kind = Kind::screenLocked;
  // The application that came to the front (applicationActivated only).
  platform::RunningApplication application;
};

// Keeps a subscription alive; destroying it ends the subscription.
class SystemEventsSubscription {
 public:
  virtual ~SystemEventsSubscription() = default;
};

// Where system events come from (the session bus's screen saver, logind, the accessibility layer's window
// activation). Handlers may be called on any thread; once the subscription is destroyed, they are not called
// again.
class SystemEvents {
 public:
  using Handler = std::function<void(const SystemEvent&)>;
  virtual ~SystemEvents() = default;
  virtual std::unique_ptr<SystemEventsSubscription> subscribe(Handler handler) = 0;
};

}  // namespace kestrix
