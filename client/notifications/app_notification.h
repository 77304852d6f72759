#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/filetransfer/events/file_item.h"
#include "client/filetransfer/events/scan_files_result.h"

namespace orvanta {

// The dialogs that answer a notification, each with its callback and options. Declared apart from the
// notification so that their member defaults are known where the variant below needs them.
namespace notification_response {

struct YesNoDialog {
  std::function<void(bool yes)> callback;
  bool defaultYes = false;
  std::string label;  // accessibility label of the dialog, empty for none
};
struct EndSessionDialog {
  std::function<void(bool end)> callback;
  bool showDeleteCheckbox = false;
};
struct CertWarningDialog {
  std::function<void(bool proceed)> callback;
  bool defaultProceed = false;
};
struct FileDownloadDialog {
  std::function<void(bool allow, bool alwaysAllow)> callback;
};
struct BlockedFilesDialog {
  std::function<void()> callback;
};
struct RemoveExistingAppsDialog {
  std::vector<std::string> paths;
  std::function<void(bool remove)> callback;
  bool defaultProceed = false;
};
struct OkOnlyDialog {
  std::function<void()> callback;
};
struct ProxyUserPasswordPromptDialog {
  std::function<void(bool ok, const std::string& user, const std::string& password)> callback;
};
struct PermissionRequestDialog {
  std::function<void(bool allow, bool alwaysAllow)> callback;
};

}  // namespace notification_response

// Which dialog answers a notification, with its callback and options.
struct NotificationResponseType {
  using YesNoDialog = notification_response::YesNoDialog;
  using EndSessionDialog = notification_response::EndSessionDialog;
  using CertWarningDialog = notification_response::CertWarningDialog;
  using FileDownloadDialog = notification_response::FileDownloadDialog;
  using BlockedFilesDialog = notification_response::BlockedFilesDialog;
  using RemoveExistingAppsDialog = notification_response::RemoveExistingAppsDialog;
  using OkOnlyDialog = notification_response::OkOnlyDialog;
  using ProxyUserPasswordPromptDialog = notification_response::ProxyUserPasswordPromptDialog;
  using PermissionRequestDialog = notification_response::PermissionRequestDialog;

  std::variant<YesNoDialog,
               EndSessionDialog,
               CertWarningDialog,
               FileDownloadDialog,
               BlockedFilesDialog,
               RemoveExistingAppsDialog,
               OkOnlyDialog,
               ProxyUserPasswordPromptDialog,
               PermissionRequestDialog>
      value;

  template <typename Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }
  // Same case; payloads (callbacks, options) are not compared.
  bool matchesCase(const NotificationResponseType& other) const {
    return value.index() == other.value.index();
  }
  // Same case and same options; callbacks are never compared.
  bool sameOptions(const NotificationResponseType& other) const;
  // "YesNoDialog", "PermissionRequestDialog", ...
  const char* caseName() const;
};

// One pending question or message of the notifications loop: what to show, which dialog answers it, how it is
// presented, and the callback that receives the answer. Copies share the callbacks; only the loop calls them,
// on its own thread.
struct AppNotification {
  using Clock = std::chrono::system_clock;

  enum class NotificationType {
    information,
    error,
    requestRemoteControl,
    requestLaserPointer,
    requestPrivacyCurtain
  };
  enum class PresentationType { modal, nonModal };

  using ResponseType = NotificationResponseType;

  // The items a dialog lists: offered files for a download confirmation, refused files for the blocked list.
  using Extra = std::variant<std::vector<FileItem>, std::vector<BlockedFileItem>>;

  std::string id;  // upper-case UUID text, new for each record
  NotificationType notificationType = NotificationType::information;
  std::string description;  // already localised by the sender
  std::optional<Extra> extra;
  ResponseType responseType;
  PresentationType presentationType = PresentationType::modal;
  Clock::time_point created;
  std::optional<std::string> requestor;  // technician permission requests only

  // `extra` as a list of T; absent when there is no `extra` or it holds items of another type.
  template <typename T>
  std::optional<std::vector<T>> extraItems() const {
    if (!extra)
      return std::nullopt;
    if (const auto* items = std::get_if<std::vector<T>>(&*extra))
      return *items;
    return std::nullopt;
  }

  // Two questions are the same when text, type, dialog kind and creation time agree; id, items, presentation
  // and requestor take no part.
  friend bool operator==(const AppNotification& a, const AppNotification& b) {
    return a.description == b.description && a.notificationType == b.notificationType &&
           a.responseType.matchesCase(b.responseType) && a.created == b.created;
  }

  // Every field but the callbacks: what a change of the loop's list is judged by (a merged list of blocked
  // files is a change even though the question stays the same).
  bool sameRecord(const AppNotification& other) const;

  // For logs: id, kind and dialog, never the message's items.
  std::string logText() const;
};

const char* caseName(AppNotification::NotificationType type);
const char* caseName(AppNotification::PresentationType type);

}  // namespace orvanta
