#include "client/ui/dialogs/permission_alert_rules.h"

#include "client/framework/text/key_combination.h"

namespace orvanta {

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool hasCheckbox(PermissionAlertType type) {
  return type == PermissionAlertType::lp || type == PermissionAlertType::rc;
}

}  // namespace

PermissionAlertType permissionAlertTypeFor(AppNotification::NotificationType type) {
  using Type = AppNotification::NotificationType;
  switch (type) {
    case Type::requestRemoteControl:
      return PermissionAlertType::rc;
    case Type::requestLaserPointer:
      return PermissionAlertType::lp;
    case Type::requestPrivacyCurtain:
      return PermissionAlertType::pc;
    case Type::information:
    case Type::error:
      break;
  }
  return PermissionAlertType::unknown;
}

std::string privacyCurtainMessage(const Localize& localize) {
  std::string text = localize("PrivacyCurtainConsentDialogMessage");
  replaceAll(text, "{0}", localize("PrivacyCurtain"));
  replaceAll(text, "{1}", privacyCurtainEndKeysText());
  return text;
}

PermissionAlertTexts permissionAlertTexts(PermissionAlertType type,
                                          const std::optional<std::string>& userName,
                                          bool whiteboardAllowed,
                                          const Localize& localize) {
  const std::string name = userName.value_or("User");
  PermissionAlertTexts texts;
  switch (type) {
    case PermissionAlertType::unknown:
      return texts;
    case PermissionAlertType::lp: {
      const std::string prefix = whiteboardAllowed ? "LaserPointerAndWhiteboard" : "LaserPointer";
      texts.header = localize(prefix + "RequestHeader");
      texts.message = name + " " + localize(prefix + "Request");
      texts.image = whiteboardAllowed ? "icon-alert-whiteboard" : "icon-alert-laser-pointer";
      texts.imageWidth = 110;
      texts.checkboxLabel = localize("AllowForFutureWhiteboardRequests");
      return texts;
    }
    case PermissionAlertType::rc:
      texts.header = localize("RemoteControlRequestHeader");
      texts.message = name + " " + localize("RemoteControlRequest");
      texts.image = "icon-alert-remote-control";
      texts.imageWidth = 220;
      texts.checkboxLabel = localize("AllowForFutureRemoteControlRequests");
      return texts;
    case PermissionAlertType::pc:
      texts.header = localize("PrivacyCurtainConsentDialogHeader");
      texts.message = name + " " + privacyCurtainMessage(localize);
      texts.image = "icon-alert-privacy-curtain";
      texts.imageWidth = 64;
      return texts;
  }
  return texts;
}

std::string permissionRequestor(const std::optional<std::string>& requestor, const Localize& localize) {
  return requestor ? *requestor : localize("Agent");
}

PermissionAnswer permissionAnswer(bool allowPressed, bool alwaysAllowChecked, PermissionAlertType type) {
  return {allowPressed, hasCheckbox(type) && alwaysAllowChecked};
}

}  // namespace orvanta
