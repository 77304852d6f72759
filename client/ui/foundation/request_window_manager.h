#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/foundation/request_windows.h"

namespace orvanta {

// One non-modal question of the notifications loop as the window manager needs it. The notifications
// loop's own notification type maps onto this (its dialogs are built elsewhere).
struct RequestNotification {
  enum class NotificationType {
    kInformation,
    kError,
    kRequestRemoteControl,
    kRequestLaserPointer,
    kRequestPrivacyCurtain
  };
  enum class Dialog {
    kYesNo,
    kEndSession,
    kCertWarning,
    kFileDownload,
    kBlockedFiles,
    kRemoveExistingApps,
    kOkOnly,
    kProxyUserPasswordPrompt,
    kPermissionRequest,
  };
  std::string id;
  NotificationType notificationType = NotificationType::kInformation;
  Dialog dialog = Dialog::kYesNo;
  std::optional<std::string> requestor{};
  std::vector<std::string> paths{};  // of kRemoveExistingApps
  // The question's text, already translated.
  std::string description{};
};

// What a request window shows: which dialog, with which default answer and frame.
struct RequestView {
  enum class AlertType { kUnknown, kLaserPointer, kRemoteControl, kPrivacyCurtain };
  // Empty for the dialogs that have no non-modal form (end session, OK only, proxy password).
  std::optional<RequestNotification::Dialog> dialog;
  bool defaultYes = true;
  std::optional<double> fixedWidth;
  bool dialogBorder = false;
  AlertType alertType = AlertType::kUnknown;
  std::string userName;
  double minDialogWidth = 360;
  // The questions that must not stay hidden behind other programs (a certificate, files coming in or refused,
  // other installed copies) bring the main window forward when their window opens, this window above it.
  bool revealsMainWindow = false;
  friend bool operator==(const RequestView&, const RequestView&) = default;
};

// The user's answer, as the notifications loop's user event takes it.
struct RequestAnswer {
  enum class Kind { kYesNo, kPermissionRequest, kFileDownload, kBlockedFiles };
  Kind kind = Kind::kYesNo;
  bool result = false;       // yes/no, allow
  bool alwaysAllow = false;  // permission, file download
  std::string notificationId;
  friend bool operator==(const RequestAnswer&, const RequestAnswer&) = default;
};

// Opens and closes the toolkit windows that host a request view (borderless, transient for the main
// window), at the origin and of `size` (480 x 360), or larger when the view's content needs more.
class RequestWindowHost {
 public:
  virtual ~RequestWindowHost() = default;
  virtual WindowId open(const RequestNotification& notification, const RequestView& view, SizeF size) = 0;
  virtual void close(WindowId window) = 0;
};

// One request window per non-modal question: opened when the question is published, closed when it is
// answered (the answer then goes to the notifications loop) or withdrawn. Main thread.
class RequestWindowManager final {
 public:
  static constexpr SizeF kWindowSize{480, 360};

  RequestWindowManager(RequestWindows& requestWindows,
                       RequestWindowHost& host,
                       std::function<void(const RequestAnswer&)> sendAnswer,
                       std::function<std::string(const std::string&)> localized);

  // The current list of open non-modal questions (every publication).
  void handleRequests(const std::vector<RequestNotification>& requests);
  // Questions that have left the notifications model.
  void handleCompletedRequests(const std::vector<RequestNotification>& completed);
  // The user answered in the window of `answer.notificationId`.
  void answer(const RequestAnswer& answer);

  RequestView makeRequestView(const RequestNotification& notification) const;
  bool hasWindow(const std::string& id) const { return windows_.count(id) != 0; }

 private:
  void closeWindow(const std::string& id);

  RequestWindows& requestWindows_;
  RequestWindowHost& host_;
  std::function<void(const RequestAnswer&)> sendAnswer_;
  std::function<std::string(const std::string&)> localized_;
  std::map<std::string, WindowId> windows_;
};

}  // namespace orvanta
