#include "client/ui/dialogs/request_answer_mapping.h"

namespace orvanta {

namespace {

using Dialog = RequestNotification::Dialog;
using Response = AppNotification::ResponseType;

RequestNotification::NotificationType typeOf(AppNotification::NotificationType type) {
  using From = AppNotification::NotificationType;
  using To = RequestNotification::NotificationType;
  switch (type) {
    case From::information:
      return To::kInformation;
    case From::error:
      return To::kError;
    case From::requestRemoteControl:
      return To::kRequestRemoteControl;
    case From::requestLaserPointer:
      return To::kRequestLaserPointer;
    case From::requestPrivacyCurtain:
      return To::kRequestPrivacyCurtain;
  }
  return To::kInformation;
}

}  // namespace

RequestNotification toRequestNotification(const AppNotification& notification) {
  // The dialog kinds in the order of the response type's cases.
  static constexpr Dialog kDialogs[] = {
      Dialog::kYesNo,
      Dialog::kEndSession,
      Dialog::kCertWarning,
      Dialog::kFileDownload,
      Dialog::kBlockedFiles,
      Dialog::kRemoveExistingApps,
      Dialog::kOkOnly,
      Dialog::kProxyUserPasswordPrompt,
      Dialog::kPermissionRequest,
  };
  RequestNotification request;
  request.id = notification.id;
  request.description = notification.description;
  request.notificationType = typeOf(notification.notificationType);
  request.dialog = kDialogs[notification.responseType.value.index()];
  request.requestor = notification.requestor;
  if (const auto* copies = std::get_if<Response::RemoveExistingAppsDialog>(&notification.responseType.value))
    request.paths = copies->paths;
  return request;
}

NotificationsUserEvent toUserEvent(const RequestAnswer& answer, const AppNotification& notification) {
  using User = NotificationsUserEvent;
  switch (answer.kind) {
    case RequestAnswer::Kind::kPermissionRequest:
      return User{User::AcknowledgePermissionRequest{answer.result, answer.alwaysAllow, notification}};
    case RequestAnswer::Kind::kFileDownload:
      return User{User::AcknowledgeFileDownloadRequest{answer.result, answer.alwaysAllow, notification}};
    case RequestAnswer::Kind::kBlockedFiles:
      return User{User::AcknowledgeBlockedFiles{notification}};
    case RequestAnswer::Kind::kYesNo:
      break;
  }
  return User{User::AcknowledgeYesNo{answer.result, notification}};
}

}  // namespace orvanta
