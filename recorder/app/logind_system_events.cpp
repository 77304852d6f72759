#include "recorder/app/logind_system_events.h"

#include "base/log/log.h"

namespace kestrix {

namespace {

class LogindSubscription final : public SystemEventsSubscription {
 public:
  explicit LogindSubscription(std::unique_ptr<platform::ipc::BusRegistration> registration)
      : registration_(std::move(registration)) {}

 private:
  std::unique_ptr<platform::ipc::BusRegistration> registration_;
};

}  // namespace

LogindSystemEvents::LogindSystemEvents(std::shared_ptr<platform::ipc::Bus> systemBus)
    : bus_(std::move(systemBus)) {}

std::unique_ptr<SystemEventsSubscription> LogindSystemEvents::subscribe(Handler handler) {
  auto registration = bus_->subscribeSignal(
      {"/org/freedesktop/login1", "org.freedesktop.login1.Manager", ""},
      [handler = std::move(handler)](const platform::ipc::SignalMessage& signal) {
        if (signal.member != "PrepareForSleep" && signal.member != "PrepareForShutdown")
          return;
        if (!signal.senderCredentials || signal.senderCredentials->uid != 0) {
          platform::log(platform::LogLevel::warning, "Kestrix",
                        "Ignoring a login-manager signal from " + signal.sender + ", not of the system");
          return;
        }
        if (signal.arguments.size() != 1 || signal.arguments[0].type() != 'b')
          return;
        const bool starting = signal.arguments[0].asBoolean();
        if (signal.member == "PrepareForSleep") {
          handler({starting ? SystemEvent::Kind::willSleep : SystemEvent::Kind::didWake, {}});
        } else if (starting) {
          // A cancelled shutdown (false) is no event of its own.
          handler({SystemEvent::Kind::willPowerOff, {}});
        }
      });
  return std::make_unique<LogindSubscription>(std::move(registration));
}

}  // namespace kestrix
