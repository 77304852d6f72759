#include "client/ui/foundation/request_window_manager.h"

namespace orvanta {

using Dialog = RequestNotification::Dialog;

RequestWindowManager::RequestWindowManager(RequestWindows& requestWindows,
                                           RequestWindowHost& host,
                                           std::function<void(const RequestAnswer&)> sendAnswer,
                                           std::function<std::string(const std::string&)> localized)
    : requestWindows_(requestWindows),
      host_(host),
      sendAnswer_(std::move(sendAnswer)),
      localized_(std::move(localized)) {}

void RequestWindowManager::closeWindow(const std::string& id) {
  auto found = windows_.find(id);
  if (found == windows_.end())
    return;
  const WindowId window = found->second;
  windows_.erase(found);
  requestWindows_.remove(id);
  host_.close(window);
}

void RequestWindowManager::handleRequests(const std::vector<RequestNotification>& requests) {
  WindowSystem& windows = requestWindows_.utility().windowSystem();
  for (const RequestNotification& request : requests) {
    // The blocked-files window is rebuilt with its current list at every publication.
    if (request.dialog == Dialog::kBlockedFiles)
      closeWindow(request.id);
    if (windows_.count(request.id))
      continue;
    const RequestView view = makeRequestView(request);
    const WindowId window = host_.open(request, view, kWindowSize);
    // Centred at the size the host gave it: a dialog taller than the usual size has grown its window.
    const RectF made = windows.frame(window);
    const SizeF size = made.width > 0 && made.height > 0 ? SizeF{made.width, made.height} : kWindowSize;
    requestWindows_.add(request.id, window, size);
    // A new window is not on screen yet: it goes 20 points right and 20 below its centred place.
    RectF frame = windows.frame(window);
    frame.x += 20;
    frame.y -= 20;
    windows.setFrame(window, frame, true);
    windows.activate();
    windows.makeKeyAndOrderFront(window);
    windows_[request.id] = window;
    if (view.revealsMainWindow && windows.activationPolicy() == ActivationPolicy::kRegular) {
      requestWindows_.utility().bringMainWindowToFront();
      // The questions opened before this one stay above the main window it brought forward, this one in front.
      requestWindows_.orderAllAboveMainWindow();
    }
  }
}

void RequestWindowManager::handleCompletedRequests(const std::vector<RequestNotification>& completed) {
  for (const RequestNotification& request : completed)
    closeWindow(request.id);
}

void RequestWindowManager::answer(const RequestAnswer& answer) {
  closeWindow(answer.notificationId);
  if (sendAnswer_)
    sendAnswer_(answer);
}

RequestView RequestWindowManager::makeRequestView(const RequestNotification& notification) const {
  RequestView view;
  view.dialog = notification.dialog;
  switch (notification.dialog) {
    case Dialog::kYesNo:
      break;
    case Dialog::kCertWarning:
    case Dialog::kRemoveExistingApps:
      // The default key answers "No": Return must not trust an untrusted certificate or delete copies.
      view.defaultYes = false;
      view.fixedWidth = 480;
      view.revealsMainWindow = true;
      break;
    case Dialog::kFileDownload:
      view.fixedWidth = 480;
      view.dialogBorder = true;
      view.revealsMainWindow = true;
      break;
    case Dialog::kBlockedFiles:
      view.fixedWidth = 480;
      view.revealsMainWindow = true;
      break;
    case Dialog::kPermissionRequest:
      switch (notification.notificationType) {
        case RequestNotification::NotificationType::kRequestRemoteControl:
          view.alertType = RequestView::AlertType::kRemoteControl;
          break;
        case RequestNotification::NotificationType::kRequestLaserPointer:
          view.alertType = RequestView::AlertType::kLaserPointer;
          break;
        case RequestNotification::NotificationType::kRequestPrivacyCurtain:
          view.alertType = RequestView::AlertType::kPrivacyCurtain;
          break;
        case RequestNotification::NotificationType::kInformation:
        case RequestNotification::NotificationType::kError:
          view.alertType = RequestView::AlertType::kUnknown;
          break;
      }
      view.userName = notification.requestor ? *notification.requestor
                                             : (localized_ ? localized_("Agent") : std::string("Agent"));
      break;
    case Dialog::kEndSession:
    case Dialog::kOkOnly:
    case Dialog::kProxyUserPasswordPrompt:
      view.dialog.reset();
      break;
  }
  return view;
}

}  // namespace orvanta
