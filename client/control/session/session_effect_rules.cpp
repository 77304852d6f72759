#include "client/control/session/session_effect_rules.h"

#include "client/framework/text/localized.h"

namespace orvanta {

using Reason = SessionModel::SessionInitiationFailureReason;
using CallKind = BackendCallStatus::Kind;

Reason initiationFailureReason(const BackendCallStatus& status) {
  switch (status.kind) {
    case CallKind::networkError:
      return Reason::networkError(status.reason, status.httpCode);
    case CallKind::organizationNotAllowed:
      return Reason::organizationNotAllowed();
    case CallKind::sessionEnded:
      return Reason::sessionEnded();
    default:
      return Reason::other();
  }
}

std::string joinFailureMessage(const BackendCallStatus& status, const std::optional<std::string>& errorText) {
  switch (status.kind) {
    case CallKind::failedToMapJsonToObject:
      return "Failed to process response from server: " + status.reason;
    case CallKind::failedToDeserializeResponseIntoDictionary:
      return "Failed to process response from server.";
    case CallKind::networkError:
    case CallKind::unexpectedError:
      if (errorText && !errorText->empty())
        return *errorText;
      break;
    default:
      break;
  }
  return std::string(kSupportStartFailedMessage);
}

std::optional<BrandingUpdate> brandingUpdate(const SupportConfig& config) {
  if (!config.branding || !config.branding->brandingData)
    return std::nullopt;
  const auto& data = *config.branding->brandingData;
  std::optional<std::string> brand;
  std::optional<std::string> accent;
  for (const auto& color : data.colors) {
    if (!color.value || color.value->empty())
      continue;
    if (color.name == "brand")
      brand = color.value;
    else if (color.name == "accent")
      accent = color.value;
  }
  BrandingUpdate update;
  update.theme.appName = config.branding->appName;
  update.theme.brandColorHex = brand;
  update.theme.accentColorHex = accent;
  update.theme.logo = data.logo;
  update.logLine = "Changing branding colors: " + brand.value_or("#??????") + ", " +
                   accent.value_or("#??????") +
                   ", logo bytes: " + std::to_string(data.logo ? data.logo->size() : 0);
  return update;
}

NotificationPermissionRequestType notificationKind(PermissionPrivilege privilege) {
  switch (privilege) {
    case PermissionPrivilege::remotecontrol:
      return NotificationPermissionRequestType::remoteControl;
    case PermissionPrivilege::laserpointer:
      return NotificationPermissionRequestType::laserPointer;
    case PermissionPrivilege::privacycurtain:
      return NotificationPermissionRequestType::privacyCurtain;
  }
  return NotificationPermissionRequestType::remoteControl;
}

std::string_view featureNameKey(PermissionPrivilege privilege) {
  switch (privilege) {
    case PermissionPrivilege::remotecontrol:
      return "RemoteControl";
    case PermissionPrivilege::laserpointer:
      return "LaserPointer";
    case PermissionPrivilege::privacycurtain:
      return "PrivacyCurtain";
  }
  return "RemoteControl";
}

std::string permissionPrompt(const std::string& requestor, PermissionPrivilege privilege) {
  return requestor + " " + localized("RequestPermissionFor") + " " + localized(featureNameKey(privilege));
}

}  // namespace orvanta
