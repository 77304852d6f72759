#pragma once

#include <memory>

#include "platform/ipc/bus.h"
#include "recorder/service/system_events.h"

namespace kestrix {

// Screen lock and unlock from the desktop's screen saver on the session bus (its ActiveChanged signal), from
// a sender of our own user only. Sleep, power-off and application activation come from other sources.
class SessionBusSystemEvents final : public SystemEvents {
 public:
  explicit SessionBusSystemEvents(std::shared_ptr<platform::ipc::Bus> bus);
  std::unique_ptr<SystemEventsSubscription> subscribe(Handler handler) override;

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
};

}  // namespace kestrix
