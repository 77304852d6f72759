#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/notifications/notifications_events.h"

namespace orvanta {

// How the main window shows a modal notification: which dialog answers it, the frame around that dialog, and
// the user event its answer becomes.
enum class NotificationDialog {
  yesNo,
  endSession,
  certWarning,
  fileDownload,
  blockedFiles,
  removeExistingApps,
  okOnly,
  proxyUserPassword,
  permissionRequest,
};

NotificationDialog notificationDialogOf(const AppNotification& notification);
// "YesNo", "EndSession", "CertWarning", "FileDownload", "BlockedFiles", "RemoveExistingApps", "OkOnly",
// "ProxyUserPasswordPrompt", "PermissionRequest".
std::string_view notificationDialogName(NotificationDialog dialog);

// The size the host gives the dialog: both fixed, the width fixed with the height free, or neither (the
// dialog sizes itself).
struct DialogFrame {
  std::optional<double> width;
  std::optional<double> height;
  bool operator==(const DialogFrame&) const = default;
};
DialogFrame notificationDialogFrame(NotificationDialog dialog);

// The answer a dialog gives: yes/allow/end/proceed/save as `result`; the "from now on" box of a download; the
// proxy credentials (Save only).
struct DialogAnswer {
  bool result = false;
  bool alwaysAllow = false;
  std::string user;
  std::string password;
};

// The notifications loop's user event for `answer` given in the dialog of `notification`. A modal permission
// request is asked as a yes/no question, so it is never allowed "from now on".
NotificationsUserEvent notificationAnswerEvent(const AppNotification& notification,
                                               const DialogAnswer& answer);

// The dialog's properties that come from the response type's options.
bool notificationDefaultYes(const AppNotification& notification);
std::string notificationLabel(const AppNotification& notification);
bool notificationShowsDeleteCheckbox(const AppNotification& notification);

}  // namespace orvanta
