#pragma once

#include "client/notifications/app_notification.h"

namespace orvanta {

// The kinds of permission a technician's request asks the user for, in this order.
enum class NotificationPermissionRequestType { laserPointer, remoteControl, privacyCurtain };

// The notification type a permission question of that kind is shown and withdrawn as.
constexpr AppNotification::NotificationType notificationType(NotificationPermissionRequestType type) {
  switch (type) {
    case NotificationPermissionRequestType::laserPointer:
      return AppNotification::NotificationType::requestLaserPointer;
    case NotificationPermissionRequestType::remoteControl:
      return AppNotification::NotificationType::requestRemoteControl;
    case NotificationPermissionRequestType::privacyCurtain:
      return AppNotification::NotificationType::requestPrivacyCurtain;
  }
  return AppNotification::NotificationType::requestRemoteControl;
}

}  // namespace orvanta
