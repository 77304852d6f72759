#include "client/ui/collaboration/qt/chat/chat_environment.h"

#include <optional>

#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/logging/logging.h"
#include "client/ui/collaboration/qt/chat/qt_chat_application_shell.h"
#include "client/ui/dialogs/user_notification_center.h"

namespace orvanta {
namespace {

// Stands in until the program installs its desktop notifications: says in the log that a notice was due.
class LoggingNotificationCenter final : public UserNotificationCenter {
 public:
  void add(const std::string&, const std::string&) override {
    Logging::shared().logger().info("ChatViewModel", "No notification centre installed; notice not shown.");
  }
  void deliveredNotifications(std::function<void(std::vector<std::uint32_t>)> completion) override {
    if (completion)
      completion({});
  }
  void removeDeliveredNotifications(const std::vector<std::uint32_t>&) override {}
};

std::optional<ChatEnvironment>& installed() {
  static std::optional<ChatEnvironment> environment;
  return environment;
}

}  // namespace

void ChatEnvironment::install(ChatEnvironment environment) {
  installed() = std::move(environment);
}

ChatEnvironment ChatEnvironment::current() {
  ChatEnvironment environment = installed().value_or(ChatEnvironment{});
  if (!environment.services)
    environment.services = view_model_registry::current();
  if (!environment.shell)
    environment.shell = &QtChatApplicationShell::shared();
  if (!environment.notifications) {
    static auto* fallback = new LoggingNotificationCenter();
    environment.notifications = fallback;
  }
  if (!environment.mainQueue)
    environment.mainQueue = &QtMainQueue::shared();
  return environment;
}

}  // namespace orvanta
