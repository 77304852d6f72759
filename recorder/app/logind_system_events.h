#pragma once

#include <memory>

#include "platform/ipc/bus.h"
#include "recorder/service/system_events.h"

namespace kestrix {

// Sleep, wake and power-off from the login manager on the system bus (its PrepareForSleep and
// PrepareForShutdown signals), believed only from a sender running as root, as the login manager does.
class LogindSystemEvents final : public SystemEvents {
 public:
  explicit LogindSystemEvents(std::shared_ptr<platform::ipc::Bus> systemBus);
  std::unique_ptr<SystemEventsSubscription> subscribe(Handler handler) override;

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
};

}  // namespace kestrix
