#include "client/ui/dialogs/screen_reader_status.h"

#include <chrono>
#include <string>

#include "client/logging/logging.h"

namespace orvanta {

using platform::ipc::BusValue;

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

std::optional<bool> booleanIn(const BusValue& value) {
  const BusValue* inner = &value;
  if (inner->type() == 'v' && inner->children().size() == 1)
    inner = &inner->children().front();
  if (inner->type() != 'b')
    return std::nullopt;
  return inner->asBoolean();
}

}  // namespace

ScreenReaderStatus::ScreenReaderStatus(std::shared_ptr<platform::ipc::Bus> bus,
                                       std::function<void(bool)> onChange)
    : bus_(std::move(bus)) {
  if (!bus_)
    return;
  subscription_ =
      bus_->subscribeSignal({kPath, kPropertiesInterface, "PropertiesChanged"},
                            [onChange = std::move(onChange)](const platform::ipc::SignalMessage& signal) {
                              if (auto value = changedValue(signal.arguments))
                                onChange(*value);
                            });
}

ScreenReaderStatus::~ScreenReaderStatus() = default;

std::optional<bool> ScreenReaderStatus::query() const {
  if (!bus_)
    return std::nullopt;
  auto result = bus_->call({kService,
                            kPath,
                            kPropertiesInterface,
                            "Get",
                            {BusValue::string(kInterface), BusValue::string(kProperty)}},
                           std::chrono::milliseconds(500));
  if (!result.ok()) {
    // No accessibility bus launcher is an ordinary desktop without assistive technology.
    if (result.errorName != platform::ipc::kErrorServiceUnknown)
      Logging::shared().logger().info("Accessibility Service",
                                      "Cannot read the screen reader state: " + result.errorName);
    return std::nullopt;
  }
  if (result.arguments.size() != 1) {
    Logging::shared().logger().warning("Accessibility Service",
                                       "Unexpected answer for the screen reader state");
    return std::nullopt;
  }
  auto value = booleanIn(result.arguments.front());
  if (!value)
    Logging::shared().logger().warning("Accessibility Service", "The screen reader state is not a Boolean");
  return value;
}

std::optional<bool> ScreenReaderStatus::changedValue(const std::vector<BusValue>& arguments) {
  // (s interface, a{sv} changed, as invalidated)
  if (arguments.size() < 2 || arguments[0].type() != 's' || arguments[0].asText() != kInterface)
    return std::nullopt;
  for (const BusValue& entry : arguments[1].children()) {
    if (entry.type() != 'e' || entry.children().size() != 2)
      continue;
    const BusValue& key = entry.children()[0];
    if (key.type() == 's' && key.asText() == kProperty)
      return booleanIn(entry.children()[1]);
  }
  return std::nullopt;
}

}  // namespace orvanta
