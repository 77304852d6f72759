#include "recorder/app/session_bus_system_events.h"

#include <unistd.h>

#include "base/log/log.h"

namespace kestrix {

namespace {

class BusSubscription final : public SystemEventsSubscription {
 public:
  explicit BusSubscription(std::unique_ptr<platform::ipc::BusRegistration> registration)
      : registration_(std::move(registration)) {}

 private:
  std::unique_ptr<platform::ipc::BusRegistration> registration_;
};

}  // namespace

SessionBusSystemEvents::SessionBusSystemEvents(std::shared_ptr<platform::ipc::Bus> bus)
    : bus_(std::move(bus)) {}

std::unique_ptr<SystemEventsSubscription> SessionBusSystemEvents::subscribe(Handler handler) {
  auto registration = bus_->subscribeSignal(
      {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged"},
      [handler = std::move(handler)](const platform::ipc::SignalMessage& signal) {
        if (!signal.senderCredentials || signal.senderCredentials->uid != getuid()) {
          platform::log(platform::LogLevel::warning, "Kestrix",
                        "Ignoring a screen-saver signal from " + signal.sender + ", not of our user");
          return;
        }
        if (signal.arguments.size() != 1 || signal.arguments[0].type() != 'b')
          return;
        handler({signal.arguments[0].asBoolean() ? SystemEvent::Kind::screenLocked
                                                 : SystemEvent::Kind::screenUnlocked,
                 {}});
      });
  return std::make_unique<BusSubscription>(std::move(registration));
}

}  // namespace kestrix
