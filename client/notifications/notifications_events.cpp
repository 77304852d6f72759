#include "client/notifications/notifications_events.h"

namespace orvanta {

namespace {

const char* boolText(bool value) {
  return value ? "true" : "false";
}

std::string idTail(const AppNotification& notification) {
  return ", id: " + notification.id + ")";
}

std::string allowText(const char* opening,
                      bool allow,
                      bool alwaysAllow,
                      const AppNotification& notification) {
  return std::string(opening) + boolText(allow) + ", alwaysAllow: " + boolText(alwaysAllow) +
         idTail(notification);
}

}  // namespace

std::string NotificationsUserEvent::Acknowledge::description() const {
  return "acknowledge(id: " + notification.id + ")";
}
std::string NotificationsUserEvent::AcknowledgeYesNo::description() const {
  return std::string("acknowledgeYesNo(result: ") + boolText(result) + idTail(notification);
}
std::string NotificationsUserEvent::AcknowledgeProxyUserPassword::description() const {
  return std::string("proxyAuthAcknowledged(ok: ") + boolText(result) + ", id: " + notification.id +
         ", credentials: <redacted>)";
}
std::string NotificationsUserEvent::AcknowledgeRebootOption::description() const {
  return std::string("acknowledgeRebootOption(") + caseName(result) + idTail(notification);
}
std::string NotificationsUserEvent::AcknowledgePermissionRequest::description() const {
  return allowText("acknowledgePermissionRequest(allow: ", allow, alwaysAllow, notification);
}
std::string NotificationsUserEvent::AcknowledgeFileDownloadRequest::description() const {
  return allowText("acknowledgeFileDownloadRequest(allow: ", allow, alwaysAllow, notification);
}
std::string NotificationsUserEvent::AcknowledgeBlockedFiles::description() const {
  return "acknowledgeBlockedFiles(id: " + notification.id + ")";
}

const AppNotification& NotificationsUserEvent::notification() const {
  return std::visit([](const auto& item) -> const AppNotification& { return item.notification; }, value);
}

std::string NotificationsEffect::NotificationAutoAcknowledged::description() const {
  return "notificationAutoAcknowledged(id: " + notification.id + ")";
}
std::string NotificationsEffect::NotificationAcknowledged::description() const {
  return "notificationAcknowledged(id: " + notification.id + ")";
}
std::string NotificationsEffect::NotificationAcknowledgedYesNo::description() const {
  return std::string("notificationAcknowledgedYesNo(result: ") + boolText(result) + idTail(notification);
}
std::string NotificationsEffect::NotificationProxyUserPasswordAcknowledged::description() const {
  return std::string("notificationProxyAuthAcknowledged(ok: ") + boolText(result) +
         ", id: " + notification.id + ", credentials: <redacted>)";
}
std::string NotificationsEffect::NotificationRebootOptionAcknowledged::description() const {
  return std::string("notificationRebootOptionAcknowledged(") + caseName(result) + idTail(notification);
}
std::string NotificationsEffect::NotificationPermissionRequestAcknowledged::description() const {
  return allowText("notificationPermissionRequestAcknowledged(allow: ", allow, alwaysAllow, notification);
}
std::string NotificationsEffect::NotificationFileDownloadRequestAcknowledged::description() const {
  return allowText("notificationFileDownloadRequestAcknowledged(allow: ", allow, alwaysAllow, notification);
}
std::string NotificationsEffect::NotificationBlockedFilesAcknowledged::description() const {
  return "notificationBlockedFilesAcknowledged(id: " + notification.id + ")";
}
std::string NotificationsEffect::NotificationWithdrawn::description() const {
  return "notificationWithdrawn(id: " + notification.id + ")";
}

const AppNotification& NotificationsEffect::notification() const {
  return std::visit([](const auto& item) -> const AppNotification& { return item.notification; }, value);
}

bool NotificationsEffect::operator==(const NotificationsEffect& other) const {
  if (value.index() != other.value.index() || !notification().sameRecord(other.notification()))
    return false;
  // The answer values: the description holds every one of them (credentials aside, compared below).
  const std::string mine = std::visit([](const auto& item) { return item.description(); }, value);
  const std::string theirs = std::visit([](const auto& item) { return item.description(); }, other.value);
  if (mine != theirs)
    return false;
  if (const auto* proxy = std::get_if<NotificationProxyUserPasswordAcknowledged>(&value)) {
    const auto& otherProxy = std::get<NotificationProxyUserPasswordAcknowledged>(other.value);
    return proxy->user == otherProxy.user && proxy->password == otherProxy.password;
  }
  return true;
}

}  // namespace orvanta
