#include "client/ui/dialogs/the_accessibility_service.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

void speakNow(const std::shared_ptr<AccessibilityAnnouncer>& announcer, const std::string& text) {
  if (announcer)
    announcer->announce(text);
}

void showNow(const std::shared_ptr<UserNotificationCenter>& notifications,
             const std::function<std::optional<std::string>()>& appName,
             const std::string& text) {
  if (!notifications)
    return;
  auto title = appName ? appName() : std::nullopt;
  if (!title || title->empty())
    title = TheAccessibilityService::kProductName;
  notifications->add(*title, text);
}

}  // namespace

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
  removeStaleDeliveredNotifications();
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
  announce(text, AnnouncementKind::voiceOver);
}

void TheAccessibilityService::announce(const std::string& text, AnnouncementKind kind) {
  const bool speak = kind == AnnouncementKind::voiceOver || kind == AnnouncementKind::both;
  const bool show = kind == AnnouncementKind::userNotification || kind == AnnouncementKind::both;
  // The tasks hold what they deliver through, not the service.
  if (speak)
    onMainQueue([announcer = options_.announcer, text] { speakNow(announcer, text); });
  if (show) {
    onMainQueue([notifications = options_.notifications, appName = options_.appName, text] {
      showNow(notifications, appName, text);
    });
  }
}

void TheAccessibilityService::onMainQueue(std::function<void()> task) {
  if (options_.mainQueue)
    options_.mainQueue->post(std::move(task));
  else
    task();
}

void TheAccessibilityService::announceWithVoiceOver(const std::string& text) {
  speakNow(options_.announcer, text);
}

void TheAccessibilityService::postUserNotification(const std::string& text) {
  showNow(options_.notifications, options_.appName, text);
}

void TheAccessibilityService::removeStaleDeliveredNotifications() {
  if (!options_.notifications)
    return;
  auto center = options_.notifications;
  center->deliveredNotifications([center](std::vector<std::uint32_t> ids) {
    // A trace of the clean-up for whoever reads the log; nothing a person at the terminal needs to see.
    auto& logger = Logging::shared().logger();
    logger.debug("Accessibility Service",
                 "Found " + std::to_string(ids.size()) + " delivered notifications still shown");
    logger.debug("Accessibility Service",
                 "Removing " + std::to_string(ids.size()) + " stale delivered notifications.");
    if (!ids.empty())
      center->removeDeliveredNotifications(ids);
  });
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
