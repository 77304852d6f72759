#include "client/media/streaming/screen_saver_inhibitor.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "client/logging/logging.h"
#include "platform/ipc/bus.h"
#include "platform/ipc/shared_session_bus.h"

namespace orvanta {

namespace {

constexpr std::string_view kScreenSaverInhibitorComponent = "Streaming Controller";
constexpr std::chrono::milliseconds kCallTimeout{2000};

class ScreenSaverHold final : public platform::awake::AwakeHold {
 public:
  ScreenSaverHold(std::shared_ptr<platform::ipc::Bus> bus, uint32_t cookie)
      : bus_(std::move(bus)), cookie_(cookie) {}
  ~ScreenSaverHold() override {
    // Not waited for: the loop's thread must not stall on the desktop.
    bus_->callAsync({ScreenSaverInhibitor::kService,
                     ScreenSaverInhibitor::kPath,
                     ScreenSaverInhibitor::kInterface,
                     "UnInhibit",
                     {platform::ipc::BusValue::uint32(cookie_)}},
                    kCallTimeout, [](const platform::ipc::MethodResult& result) {
                      if (!result.ok())
                        Logging::shared().logger().warning(
                            kScreenSaverInhibitorComponent,
                            "Idle hold not released: " + result.errorName + " " + result.errorMessage);
                    });
  }

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
  uint32_t cookie_;
};

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(std::function<std::shared_ptr<platform::ipc::Bus>()> bus,
                                           std::string application)
    : bus_(std::move(bus)), application_(std::move(application)) {}

std::unique_ptr<platform::awake::AwakeHold> ScreenSaverInhibitor::hold(const std::string& why) {
  auto bus = bus_ ? bus_() : nullptr;
  if (!bus) {
    Logging::shared().logger().error(kScreenSaverInhibitorComponent,
                                     "No session bus: the desktop may go idle while streaming");
    return nullptr;
  }
  const auto result =
      bus->call({kService,
                 kPath,
                 kInterface,
                 "Inhibit",
                 {platform::ipc::BusValue::string(application_), platform::ipc::BusValue::string(why)}},
                kCallTimeout);
  if (!result.ok() || result.arguments.size() != 1 || !result.arguments[0].isUnsignedInteger()) {
    Logging::shared().logger().error(
        kScreenSaverInhibitorComponent,
        "The desktop refused the idle hold: " +
            (result.ok() ? std::string("unexpected answer") : result.errorName + " " + result.errorMessage));
    return nullptr;
  }
  return std::make_unique<ScreenSaverHold>(std::move(bus),
                                           static_cast<uint32_t>(result.arguments[0].asUnsigned()));
}

std::shared_ptr<platform::awake::SleepInhibitor> makeSessionScreenSaverInhibitor() {
  return std::make_shared<ScreenSaverInhibitor>([] { return platform::ipc::sharedSessionBus(); }, "Orvanta");
}

}  // namespace orvanta
