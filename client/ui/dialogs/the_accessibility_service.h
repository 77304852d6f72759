#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/main_queue.h"
#include "client/framework/services/service_base.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "client/ui/dialogs/screen_reader_status.h"
#include "client/ui/dialogs/user_notification_center.h"
#include "client/ui/foundation/accessibility_announcer.h"

namespace orvanta {

// The registry's accessibility service: the screen-reader state from the session bus (or from
// ORVANTA_SCREEN_READER=1/0 in the environment, which wins: tests and users without an accessibility bus),
// and announcements through an announcer (spoken) and the desktop's notification centre (shown), both on the
// main queue.
class TheAccessibilityService final : public ServiceBase,
                                      public AccessibilityService,
                                      public ServiceLifetime {
 public:
  struct Options {
    // Null: no session bus; the state is then off unless the override says otherwise.
    std::shared_ptr<platform::ipc::Bus> bus;
    std::shared_ptr<AccessibilityAnnouncer> announcer;
    // The environment's override, read by `environmentOverride()` in the program.
    std::optional<bool> screenReaderOverride;
    // Where deliveries run (the program's main queue; it outlives the service). Null: on the caller's thread.
    MainQueue* mainQueue = nullptr;
    // Null: announcements of kind userNotification show nothing.
    std::shared_ptr<UserNotificationCenter> notifications{};
    // The title of a notice: the theme's application name; the product name when it has none.
    std::function<std::optional<std::string>()> appName{};
  };

  static constexpr const char* kProductName = "Orvanta";

  explicit TheAccessibilityService(Options options);
  ~TheAccessibilityService() override;

  // ORVANTA_SCREEN_READER: "1" on, "0" off, anything else or unset: ask the desktop.
  static std::optional<bool> environmentOverride();

  // Reads the state and starts following it.
  void initialize() override;
  void dispose() override;

  bool isScreenReaderEnabled() const override { return screenReaderEnabled_; }
  bool isFullKeyboardAccessEnabled() const override { return true; }
  void announce(const std::string& text) override;
  void announce(const std::string& text, AnnouncementKind kind) override;
  // Main thread.
  void announceWithVoiceOver(const std::string& text);
  void postUserNotification(const std::string& text);
  std::shared_ptr<void> observeScreenReader(std::function<void(bool)> listener) override;

 private:
  void update(bool enabled);
  void onMainQueue(std::function<void()> task);
  // Clears the notices this program left on the desktop; prints its progress to standard output.
  void removeStaleDeliveredNotifications();

  Options options_;
  std::atomic<bool> screenReaderEnabled_ = false;
  std::unique_ptr<ScreenReaderStatus> status_;

  struct Listeners {
    std::mutex mutex;
    std::map<int, std::function<void(bool)>> listeners;
    int next = 0;
  };
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace orvanta
