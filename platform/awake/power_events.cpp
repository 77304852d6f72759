#include "platform/awake/power_events.h"

#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/ipc/bus.h"
#include "base/log/log.h"

namespace platform::awake {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";

std::optional<bool> firstBoolean(const ipc::SignalMessage& signal) {
  if (!signal.argumentsRead || signal.arguments.empty() || signal.arguments[0].type() != 'b')
    return std::nullopt;
  return signal.arguments[0].asBoolean();
}

class Watch final : public PowerEventWatch {
 public:
  std::vector<std::unique_ptr<ipc::BusRegistration>> registrations;
  ~Watch() override { registrations.clear(); }
};

}  // namespace

std::unique_ptr<PowerEventWatch> watchPowerEvents(std::shared_ptr<ipc::Bus> systemBus,
                                                  std::shared_ptr<ipc::Bus> sessionBus,
                                                  PowerEventHandlers handlers) {
  auto watch = std::make_unique<Watch>();
  auto shared = std::make_shared<PowerEventHandlers>(std::move(handlers));
  if (systemBus) {
    std::weak_ptr<ipc::Bus> weakBus = systemBus;
    auto registration = systemBus->subscribeSignal(
        {"/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep"},
        [shared, weakBus](const ipc::SignalMessage& signal) {
          auto bus = weakBus.lock();
          // Only logind itself may say that the machine sleeps.
          if (!bus || bus->nameOwner(kLogind) != signal.sender) {
            platform::log(LogLevel::warning, "Awake", "PrepareForSleep from a sender that is not logind");
            return;
          }
          auto sleeping = firstBoolean(signal);
          if (!sleeping)
            return;
          const auto& handler = *sleeping ? shared->willSleep : shared->didWake;
          if (handler)
            handler();
        });
    if (registration)
      watch->registrations.push_back(std::move(registration));
  }
  if (sessionBus) {
    auto registration = sessionBus->subscribeSignal(
        {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged"},
        [shared](const ipc::SignalMessage& signal) {
          if (!signal.senderCredentials || signal.senderCredentials->uid != ::getuid()) {
            platform::log(LogLevel::warning, "Awake", "ActiveChanged from a sender of another user");
            return;
          }
          auto active = firstBoolean(signal);
          if (!active)
            return;
          const auto& handler = *active ? shared->screenLocked : shared->screenUnlocked;
          if (handler)
            handler();
        });
    if (registration)
      watch->registrations.push_back(std::move(registration));
  }
  return watch;
}

}  // namespace platform::awake
