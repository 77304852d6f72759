#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "client/framework/loop/event.h"
#include "client/notifications/app_notification.h"
#include "client/notifications/dialog_reboot_option.h"
#include "client/notifications/notification_permission_request_type.h"

namespace orvanta {

// How any loop asks the user a question through the notifications loop (the answer comes back through the
// callback, on the notifications loop's thread), withdraws it, or switches prompting off.
struct NotificationsExternalEvent {
  using NotificationType = AppNotification::NotificationType;

  struct BypassUserPrompting {
    bool bypass = false;
  };
  struct Confirm {
    std::string message;
    NotificationType notificationType = NotificationType::information;
    std::function<void()> callback;
  };
  struct ConfirmYesNo {
    std::string message;
    NotificationType notificationType = NotificationType::information;
    bool defaultYes = false;
    std::string label;
    std::function<void(bool yes)> callback;
  };
  struct ConfirmEndSession {
    std::string message;
    NotificationType notificationType = NotificationType::information;
    bool showDeleteCheckbox = false;
    std::function<void(bool end)> callback;
  };
  struct ConfirmFileDownload {
    std::string message;
    std::vector<FileItem> files;
    NotificationType notificationType = NotificationType::information;
    std::function<void(bool allow, bool alwaysAllow)> callback;
  };
  struct ShowBlockedFiles {
    std::string message;
    std::vector<BlockedFileItem> files;
    NotificationType notificationType = NotificationType::information;
    std::function<void()> callback;
  };
  struct ConfirmCertWarning {
    std::string message;
    NotificationType notificationType = NotificationType::error;
    bool defaultProceed = false;
    std::function<void(bool proceed)> callback;
  };
  struct RemoveExistingCopiesOfAppConfirmation {
    std::vector<std::string> paths;
    std::string message;
    NotificationType notificationType = NotificationType::error;
    bool defaultProceed = false;
    std::function<void(bool remove)> callback;
  };
  struct RequestProxyUserPassword {
    std::string message;
    std::function<void(bool ok, const std::string& user, const std::string& password)> callback;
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
  // Withdraws the oldest pending notification whose message equals the text.
  struct CancelPendingNotification {
    std::string matchingMessage;
  };
  // Withdraws everything and answers every later question with its default.
  struct Shutdown {};
  struct CancelCurrentPendingNotification {};
  struct CancelAllPendingNotifications {};
  struct CancelAllFileTransferNotifications {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<BypassUserPrompting,
               Confirm,
               ConfirmYesNo,
               ConfirmEndSession,
               ConfirmFileDownload,
               ShowBlockedFiles,
               ConfirmCertWarning,
               RemoveExistingCopiesOfAppConfirmation,
               RequestProxyUserPassword,
               RequestPermission,
               CancelAllRequests,
               CancelPendingNotification,
               Shutdown,
               CancelCurrentPendingNotification,
               CancelAllPendingNotifications,
               CancelAllFileTransferNotifications>
      value;
};

// The user's answers, each naming the notification answered (the copy the dialog showed).
struct NotificationsUserEvent {
  struct Acknowledge {
    AppNotification notification;
    std::string description() const;
  };
  struct AcknowledgeYesNo {
    bool result = false;
    AppNotification notification;
    std::string description() const;
  };
  struct AcknowledgeProxyUserPassword {
    bool result = false;
    std::string user;
    std::string password;
    AppNotification notification;
    // Never shows the credentials.
    std::string description() const;
  };
  struct AcknowledgeRebootOption {
    DialogRebootOption result = DialogRebootOption::OnlyThisUser;
    AppNotification notification;
    std::string description() const;
  };
  struct AcknowledgePermissionRequest {
    bool allow = false;
    bool alwaysAllow = false;
    AppNotification notification;
    std::string description() const;
  };
  struct AcknowledgeFileDownloadRequest {
    bool allow = false;
    bool alwaysAllow = false;
    AppNotification notification;
    std::string description() const;
  };
  struct AcknowledgeBlockedFiles {
    AppNotification notification;
    std::string description() const;
  };

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<Acknowledge,
               AcknowledgeYesNo,
               AcknowledgeProxyUserPassword,
               AcknowledgeRebootOption,
               AcknowledgePermissionRequest,
               AcknowledgeFileDownloadRequest,
               AcknowledgeBlockedFiles>
      value;

  // The notification the answer is for.
  const AppNotification& notification() const;
};

// What the loop does after an answer (or an automatic one): call the callback as the answer and the dialog
// kind say, log, and report the response time.
struct NotificationsEffect {
  struct NotificationAutoAcknowledged {
    AppNotification notification;
    std::string description() const;
  };
  struct NotificationAcknowledged {
    AppNotification notification;
    std::string description() const;
  };
  struct NotificationAcknowledgedYesNo {
    bool result = false;
    AppNotification notification;
    std::string description() const;
  };
  struct NotificationProxyUserPasswordAcknowledged {
    bool result = false;
    std::string user;
    std::string password;
    AppNotification notification;
    std::string description() const;
  };
  struct NotificationRebootOptionAcknowledged {
    DialogRebootOption result = DialogRebootOption::OnlyThisUser;
    AppNotification notification;
    std::string description() const;
  };
  struct NotificationPermissionRequestAcknowledged {
    bool allow = false;
    bool alwaysAllow = false;
    AppNotification notification;
    std::string description() const;
  };
  struct NotificationFileDownloadRequestAcknowledged {
    bool allow = false;
    bool alwaysAllow = false;
    AppNotification notification;
    std::string description() const;
  };
  struct NotificationBlockedFilesAcknowledged {
    AppNotification notification;
    std::string description() const;
  };
  // A question removed without an answer (withdrawn, shut down): a certificate warning and a proxy prompt
  // still get their refusing answer, so the request waiting on them ends.
  struct NotificationWithdrawn {
    AppNotification notification;
    std::string description() const;
  };

  std::variant<NotificationAutoAcknowledged,
               NotificationAcknowledged,
               NotificationAcknowledgedYesNo,
               NotificationProxyUserPasswordAcknowledged,
               NotificationRebootOptionAcknowledged,
               NotificationPermissionRequestAcknowledged,
               NotificationFileDownloadRequestAcknowledged,
               NotificationBlockedFilesAcknowledged,
               NotificationWithdrawn>
      value;

  const AppNotification& notification() const;
  // Same case, same answer values and the same record (callbacks aside).
  bool operator==(const NotificationsEffect& other) const;
};

}  // namespace orvanta
