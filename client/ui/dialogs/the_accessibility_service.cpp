#include "client/ui/dialogs/the_accessibility_service.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "client/logging/logging.h"

namespace orvanta {

TheAccessibilityService::TheAccessibilityService(Options options) : options_(std::move(options)) {
  if (options_.screenReaderOverride)
    screenReaderEnabled_ = *options_.screenReaderOverride;
}

TheAccessibilityService::~TheAccessibilityService() = default;

std::optional<bool> TheAccessibilityService::environmentOverride() {
  const char* value = std::getenv("ORVANTA_SCREEN_READER");
  if (!value)
    return std::nullopt;
  const std::string_view text(value);
  if (text == "1")
    return true;
  if (text == "0")
    return false;
  return std::nullopt;
}

void TheAccessibilityService::initialize() {
  ServiceLifetime::initialize();
  if (options_.screenReaderOverride)
    return;
  status_ = std::make_unique<ScreenReaderStatus>(options_.bus, [this](bool enabled) { update(enabled); });
  if (auto enabled = status_->query())
    update(*enabled);
}

void TheAccessibilityService::dispose() {
  // After this no signal handler runs (the subscription's destructor waits for a running one).
  status_.reset();
  ServiceLifetime::dispose();
}

void TheAccessibilityService::update(bool enabled) {
  if (screenReaderEnabled_.exchange(enabled) == enabled)
    return;
  Logging::shared().logger().info("Accessibility Service",
                                  enabled ? "Screen reader is on" : "Screen reader is off");
  std::vector<std::function<void(bool)>> listeners;
  {
    std::lock_guard lock(listeners_->mutex);
    for (const auto& [id, listener] : listeners_->listeners)
      listeners.push_back(listener);
  }
  for (const auto& listener : listeners)
    listener(enabled);
}

void TheAccessibilityService::announce(const std::string& text) {
  if (options_.announcer)
    options_.announcer->announce(text);
}

std::shared_ptr<void> TheAccessibilityService::observeScreenReader(std::function<void(bool)> listener) {
  int id = 0;
  {
    std::lock_guard lock(listeners_->mutex);
    id = listeners_->next++;
    listeners_->listeners.emplace(id, std::move(listener));
  }
  std::weak_ptr<Listeners> weak = listeners_;
  return std::shared_ptr<void>(nullptr, [weak, id](void*) {
    if (auto listeners = weak.lock()) {
      std::lock_guard lock(listeners->mutex);
      listeners->listeners.erase(id);
    }
  });
}

}  // namespace orvanta
