#pragma once

#include <optional>
#include <string>

#include "client/ui/dialogs/consent_rules.h"
#include "client/notifications/app_notification.h"

namespace orvanta {

// The technician's permission alerts: which kind a request is, and the texts and image of each kind.
enum class PermissionAlertType : unsigned char { unknown = 0, lp = 1, rc = 2, pc = 3 };

PermissionAlertType permissionAlertTypeFor(AppNotification::NotificationType type);

struct PermissionAlertTexts {
  std::string header;
  std::string message;
  std::string image;  // asset name; empty for none
  double imageWidth = 0;
  std::optional<std::string> checkboxLabel;  // the "allow from now on" box; none for pc and unknown
  bool operator==(const PermissionAlertTexts&) const = default;
};

// The texts of an alert. A missing name reads "User" (an empty one stays empty). The laser pointer's texts
// name the whiteboard too while the session allows it.
PermissionAlertTexts permissionAlertTexts(PermissionAlertType type,
                                          const std::optional<std::string>& userName,
                                          bool whiteboardAllowed,
                                          const Localize& localize);

// The privacy curtain's message: "{0}" becomes the feature's name, then "{1}" the key that lifts the curtain.
std::string privacyCurtainMessage(const Localize& localize);

// The name the request window shows: the requestor, or "Agent" when the request names nobody.
std::string permissionRequestor(const std::optional<std::string>& requestor, const Localize& localize);

// The answer of the two buttons: allow or not, with the box as it is (Deny keeps it too; the session loop
// ignores it on a denial).
struct PermissionAnswer {
  bool allow = false;
  bool alwaysAllow = false;
  bool operator==(const PermissionAnswer&) const = default;
};
PermissionAnswer permissionAnswer(bool allowPressed, bool alwaysAllowChecked, PermissionAlertType type);

}  // namespace orvanta
