#include "client/ui/dialogs/desktop_notification_center.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

using platform::ipc::BusValue;
using platform::ipc::MethodCall;
using platform::ipc::MethodResult;

constexpr auto kCallTimeout = std::chrono::seconds(5);

}  // namespace

DesktopNotificationCenter::DesktopNotificationCenter(std::shared_ptr<platform::ipc::Bus> bus,
                                                     std::string applicationName)
    : bus_(std::move(bus)), applicationName_(std::move(applicationName)) {
  if (!bus_)
    return;
  std::weak_ptr<Shown> weak = shown_;
  std::weak_ptr<platform::ipc::Bus> weakBus = bus_;
  closedSubscription_ = bus_->subscribeSignal(
      {kPath, kInterface, "NotificationClosed"}, [weak, weakBus](const platform::ipc::SignalMessage& signal) {
        auto shown = weak.lock();
        auto bus = weakBus.lock();
        if (!shown || !bus || signal.arguments.empty() || !signal.arguments[0].isUnsignedInteger())
          return;
        // Only the notification server speaks for its notices; anyone else on the bus could make us forget them.
        if (bus->nameOwner(kService) != signal.sender)
          return;
        const auto id = static_cast<std::uint32_t>(signal.arguments[0].asUnsigned());
        std::lock_guard lock(shown->mutex);
        std::erase(shown->ids, id);
      });
}

DesktopNotificationCenter::~DesktopNotificationCenter() = default;

void DesktopNotificationCenter::add(const std::string& title, const std::string& body) {
  if (!bus_) {
    Logging::shared().logger().warning(kLogComponent, "no session bus: the notification is not shown");
    return;
  }
  MethodCall call{
      kService,
      kPath,
      kInterface,
      "Notify",
      {
          BusValue::string(applicationName_),
          BusValue::uint32(0),  // a new notice, replacing none
          BusValue::string(""), BusValue::string(title), BusValue::string(body), BusValue::array("s", {}),
          // The desktop's default sound for a notice.
          BusValue::stringVariantDictionary({{"sound-name", BusValue::string("message-new-instant")}}),
          BusValue::int32(-1),  // the server's own display time
      }};
  std::weak_ptr<Shown> weak = shown_;
  bus_->callAsync(call, kCallTimeout, [weak](const MethodResult& result) {
    if (!result.ok() || result.arguments.empty() || !result.arguments[0].isUnsignedInteger()) {
      Logging::shared().logger().warning(
          kLogComponent, "the notification server did not take the notification: " + result.errorName);
      return;
    }
    if (auto shown = weak.lock()) {
      std::lock_guard lock(shown->mutex);
      shown->ids.push_back(static_cast<std::uint32_t>(result.arguments[0].asUnsigned()));
    }
  });
}

void DesktopNotificationCenter::deliveredNotifications(
    std::function<void(std::vector<std::uint32_t>)> completion) {
  std::vector<std::uint32_t> ids;
  {
    std::lock_guard lock(shown_->mutex);
    ids = shown_->ids;
  }
  if (completion)
    completion(std::move(ids));
}

void DesktopNotificationCenter::removeDeliveredNotifications(const std::vector<std::uint32_t>& ids) {
  if (!bus_)
    return;
  for (std::uint32_t id : ids) {
    const MethodResult result = bus_->call(
        MethodCall{kService, kPath, kInterface, "CloseNotification", {BusValue::uint32(id)}}, kCallTimeout);
    if (!result.ok())
      Logging::shared().logger().warning(kLogComponent,
                                         "a notification could not be closed: " + result.errorName);
    std::lock_guard lock(shown_->mutex);
    std::erase(shown_->ids, id);
  }
}

}  // namespace orvanta
