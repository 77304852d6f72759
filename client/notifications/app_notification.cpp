#include "client/notifications/app_notification.h"

#include "base/overloaded.h"

namespace orvanta {

bool NotificationResponseType::sameOptions(const NotificationResponseType& other) const {
  if (!matchesCase(other))
    return false;
  return std::visit(
      Overloaded{
          [&](const YesNoDialog& mine) {
            const auto& theirs = std::get<YesNoDialog>(other.value);
            return mine.defaultYes == theirs.defaultYes && mine.label == theirs.label;
          },
          [&](const EndSessionDialog& mine) {
            return mine.showDeleteCheckbox == std::get<EndSessionDialog>(other.value).showDeleteCheckbox;
          },
          [&](const CertWarningDialog& mine) {
            return mine.defaultProceed == std::get<CertWarningDialog>(other.value).defaultProceed;
          },
          [&](const RemoveExistingAppsDialog& mine) {
            const auto& theirs = std::get<RemoveExistingAppsDialog>(other.value);
            return mine.paths == theirs.paths && mine.defaultProceed == theirs.defaultProceed;
          },
          [](const auto&) { return true; },
      },
      value);
}

const char* NotificationResponseType::caseName() const {
  static constexpr const char* kNames[] = {
      "YesNoDialog",
      "EndSessionDialog",
      "CertWarningDialog",
      "FileDownloadDialog",
      "BlockedFilesDialog",
      "RemoveExistingAppsDialog",
      "OkOnlyDialog",
      "ProxyUserPasswordPromptDialog",
      "PermissionRequestDialog",
  };
  return kNames[value.index()];
}

bool AppNotification::sameRecord(const AppNotification& other) const {
  return id == other.id && notificationType == other.notificationType && description == other.description &&
         extra == other.extra && responseType.sameOptions(other.responseType) &&
         presentationType == other.presentationType && created == other.created &&
         requestor == other.requestor;
}

std::string AppNotification::logText() const {
  return std::string("AppNotification(id: ") + id + ", type: " + caseName(notificationType) +
         ", responseType: " + responseType.caseName() + ", presentation: " + caseName(presentationType) + ")";
}

const char* caseName(AppNotification::NotificationType type) {
  switch (type) {
    case AppNotification::NotificationType::information:
      return "information";
    case AppNotification::NotificationType::error:
      return "error";
    case AppNotification::NotificationType::requestRemoteControl:
      return "requestRemoteControl";
    case AppNotification::NotificationType::requestLaserPointer:
      return "requestLaserPointer";
    case AppNotification::NotificationType::requestPrivacyCurtain:
      return "requestPrivacyCurtain";
  }
  return "unknown";
}

const char* caseName(AppNotification::PresentationType type) {
  return type == AppNotification::PresentationType::modal ? "modal" : "nonModal";
}

}  // namespace orvanta
