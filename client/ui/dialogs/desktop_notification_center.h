#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "client/ui/dialogs/user_notification_center.h"
#include "platform/ipc/bus.h"

namespace orvanta {

// Notices through the desktop's notification server on the session bus (org.freedesktop.Notifications).
// The ids the server gives are kept until the server says the notice closed, so the program can clear what it
// leaves on screen. Without a bus or server nothing is shown (logged once per failure).
class DesktopNotificationCenter final : public UserNotificationCenter {
 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";
  static constexpr const char* kLogComponent = "Accessibility Service";

  // `applicationName` is the sender's name the server shows.
  DesktopNotificationCenter(std::shared_ptr<platform::ipc::Bus> bus, std::string applicationName);
  ~DesktopNotificationCenter() override;

  void add(const std::string& title, const std::string& body) override;
  void deliveredNotifications(std::function<void(std::vector<std::uint32_t> ids)> completion) override;
  void removeDeliveredNotifications(const std::vector<std::uint32_t>& ids) override;

 private:
  struct Shown {
    std::mutex mutex;
    std::vector<std::uint32_t> ids;
  };

  std::shared_ptr<platform::ipc::Bus> bus_;
  std::string applicationName_;
  std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();
  std::unique_ptr<platform::ipc::BusRegistration> closedSubscription_;
};

}  // namespace orvanta
