#include "client/ui/dialogs/notification_dialog_rules.h"

namespace orvanta {

namespace {

using Response = AppNotification::ResponseType;

}  // namespace

NotificationDialog notificationDialogOf(const AppNotification& notification) {
  // The dialogs in the order of the response type's cases.
  static constexpr NotificationDialog kDialogs[] = {
      NotificationDialog::yesNo,
      NotificationDialog::endSession,
      NotificationDialog::certWarning,
      NotificationDialog::fileDownload,
      NotificationDialog::blockedFiles,
      NotificationDialog::removeExistingApps,
      NotificationDialog::okOnly,
      NotificationDialog::proxyUserPassword,
      NotificationDialog::permissionRequest,
  };
  return kDialogs[notification.responseType.value.index()];
}

std::string_view notificationDialogName(NotificationDialog dialog) {
  switch (dialog) {
    case NotificationDialog::yesNo:
      return "YesNo";
    case NotificationDialog::endSession:
      return "EndSession";
    case NotificationDialog::certWarning:
      return "CertWarning";
    case NotificationDialog::fileDownload:
      return "FileDownload";
    case NotificationDialog::blockedFiles:
      return "BlockedFiles";
    case NotificationDialog::removeExistingApps:
      return "RemoveExistingApps";
    case NotificationDialog::okOnly:
      return "OkOnly";
    case NotificationDialog::proxyUserPassword:
      return "ProxyUserPasswordPrompt";
    case NotificationDialog::permissionRequest:
      return "PermissionRequest";
  }
  return "YesNo";
}

DialogFrame notificationDialogFrame(NotificationDialog dialog) {
  switch (dialog) {
    case NotificationDialog::yesNo:
    case NotificationDialog::endSession:
    case NotificationDialog::okOnly:
      return {360, 270};
    case NotificationDialog::fileDownload:
    case NotificationDialog::proxyUserPassword:
      return {480, std::nullopt};
    case NotificationDialog::certWarning:
    case NotificationDialog::blockedFiles:
    case NotificationDialog::removeExistingApps:
    case NotificationDialog::permissionRequest:
      break;
  }
  return {};
}

NotificationsUserEvent notificationAnswerEvent(const AppNotification& notification,
                                               const DialogAnswer& answer) {
  using User = NotificationsUserEvent;
  switch (notificationDialogOf(notification)) {
    case NotificationDialog::yesNo:
    case NotificationDialog::endSession:
    case NotificationDialog::certWarning:
    case NotificationDialog::removeExistingApps:
      return User{User::AcknowledgeYesNo{answer.result, notification}};
    case NotificationDialog::fileDownload:
      return User{User::AcknowledgeFileDownloadRequest{answer.result, answer.alwaysAllow, notification}};
    case NotificationDialog::blockedFiles:
      return User{User::AcknowledgeBlockedFiles{notification}};
    case NotificationDialog::okOnly:
      return User{User::Acknowledge{notification}};
    case NotificationDialog::proxyUserPassword:
      return User{
          User::AcknowledgeProxyUserPassword{answer.result, answer.user, answer.password, notification}};
    case NotificationDialog::permissionRequest:
      return User{User::AcknowledgePermissionRequest{answer.result, false, notification}};
  }
  return User{User::Acknowledge{notification}};
}

bool notificationDefaultYes(const AppNotification& notification) {
  const auto& value = notification.responseType.value;
  if (const auto* yesNo = std::get_if<Response::YesNoDialog>(&value))
    return yesNo->defaultYes;
  if (const auto* cert = std::get_if<Response::CertWarningDialog>(&value))
    return cert->defaultProceed;
  if (const auto* copies = std::get_if<Response::RemoveExistingAppsDialog>(&value))
    return copies->defaultProceed;
  return true;
}

std::string notificationLabel(const AppNotification& notification) {
  const auto* yesNo = std::get_if<Response::YesNoDialog>(&notification.responseType.value);
  return yesNo ? yesNo->label : std::string();
}

bool notificationShowsDeleteCheckbox(const AppNotification& notification) {
  const auto* end = std::get_if<Response::EndSessionDialog>(&notification.responseType.value);
  return end && end->showDeleteCheckbox;
}

}  // namespace orvanta
