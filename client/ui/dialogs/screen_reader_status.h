#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ipc/bus.h"

namespace orvanta {

// Whether a screen reader runs, as the desktop's accessibility bus launcher says on the session bus
// (property ScreenReaderEnabled of org.a11y.Status on org.a11y.Bus /org/a11y/bus), kept current from its
// PropertiesChanged signal. Without a session bus or launcher it reads as off.
class ScreenReaderStatus final {
 public:
  static constexpr const char* kService = "org.a11y.Bus";
  static constexpr const char* kPath = "/org/a11y/bus";
  static constexpr const char* kInterface = "org.a11y.Status";
  static constexpr const char* kProperty = "ScreenReaderEnabled";

  // `onChange` runs on the bus thread with each new value.
  ScreenReaderStatus(std::shared_ptr<platform::ipc::Bus> bus, std::function<void(bool)> onChange);
  ~ScreenReaderStatus();

  // Asks the launcher; nothing when it cannot be asked or answers with something else than a Boolean.
  std::optional<bool> query() const;

  // The new value carried by a PropertiesChanged signal's arguments, if it carries one.
  static std::optional<bool> changedValue(const std::vector<platform::ipc::BusValue>& arguments);

 private:
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::unique_ptr<platform::ipc::BusRegistration> subscription_;
};

}  // namespace orvanta
