#pragma once

#include <functional>
#include <string>
#include <variant>

#include "client/framework/loop/event.h"
#include "client/ui/dialogs/events/app_notification.h"
#include "client/ui/dialogs/events/notification_permission_request_type.h"

namespace orvanta {

// How any loop asks the user a question through the notifications loop and receives the answer.
struct NotificationsExternalEvent {
  // A message the user only acknowledges; `callback` runs once it is dismissed.
  struct Confirm {
    std::string message;
    AppNotification::NotificationType notificationType = AppNotification::NotificationType::information;
    std::function<void()> callback;
  };
  struct ConfirmYesNo {
    std::string message;
    AppNotification::NotificationType notificationType = AppNotification::NotificationType::information;
    bool defaultYes = false;
    std::string label;
    std::function<void(bool yes)> callback;
  };
  // Withdraws a pending notification whose message equals the text.
  struct CancelPendingNotification {
    std::string matchingMessage;
  };
  struct RequestPermission {
    std::string requestor;
    std::string message;
    NotificationPermissionRequestType permissionType = NotificationPermissionRequestType::remoteControl;
    std::function<void(bool allow, bool alwaysAllow)> callback;
  };
  // Withdraws every pending permission question of that kind.
  struct CancelAllRequests {
    NotificationPermissionRequestType withPermissionType = NotificationPermissionRequestType::remoteControl;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Confirm, ConfirmYesNo, CancelPendingNotification, RequestPermission, CancelAllRequests> value;
};

}  // namespace orvanta
