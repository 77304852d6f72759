#include "client/ui/dialogs/qt/request_windows_binding.h"

#include <utility>
#include <vector>

#include "client/ui/dialogs/qt/notifications_view_model.h"
#include "client/ui/dialogs/request_answer_mapping.h"

namespace orvanta {

RequestWindowsBinding::RequestWindowsBinding(std::shared_ptr<Services> services,
                                             RequestWindows& requestWindows,
                                             RequestWindowHost& host,
                                             std::function<std::string(const std::string&)> localized,
                                             QObject* parent)
    : QObject(parent),
      viewModel_(std::make_unique<RequestViewModel>(std::move(services))),
      manager_(requestWindows, host, {}, std::move(localized)) {
  connect(viewModel_.get(), &RequestViewModel::requestsChanged, this, &RequestWindowsBinding::apply);
}

void RequestWindowsBinding::apply() {
  std::vector<RequestNotification> requests;
  for (const auto& notification : viewModel_->requests()) {
    shown_.insert_or_assign(notification.id, notification);
    requests.push_back(toRequestNotification(notification));
  }
  std::vector<RequestNotification> completed;
  for (const auto& notification : viewModel_->completedRequests()) {
    if (manager_.hasWindow(notification.id))
      completed.push_back(toRequestNotification(notification));
    shown_.erase(notification.id);
  }
  manager_.handleRequests(requests);
  manager_.handleCompletedRequests(completed);
}

void RequestWindowsBinding::answer(const RequestAnswer& answer) {
  manager_.answer(answer);
  auto found = shown_.find(answer.notificationId);
  if (found == shown_.end())
    return;
  viewModel_->send(toUserEvent(answer, found->second));
  shown_.erase(found);
}

const AppNotification* RequestWindowsBinding::shown(const std::string& id) const {
  auto found = shown_.find(id);
  return found == shown_.end() ? nullptr : &found->second;
}

PermissionAlertType permissionAlertTypeOf(RequestView::AlertType type) {
  switch (type) {
    case RequestView::AlertType::kLaserPointer:
      return PermissionAlertType::lp;
    case RequestView::AlertType::kRemoteControl:
      return PermissionAlertType::rc;
    case RequestView::AlertType::kPrivacyCurtain:
      return PermissionAlertType::pc;
    case RequestView::AlertType::kUnknown:
      break;
  }
  return PermissionAlertType::unknown;
}

QtRequestWindowHost::ContentSource requestDialogContent(
    std::function<const AppNotification*(const std::string& id)> shown) {
  return {"import Orvanta.Dialogs\nRequestDialogView {}\n",
          [shown = std::move(shown)](const RequestNotification& notification, const RequestView& view) {
            QStringList paths;
            for (const auto& path : notification.paths)
              paths.append(QString::fromStdString(path));
            QVariantMap properties{
                {QStringLiteral("alertType"), static_cast<int>(permissionAlertTypeOf(view.alertType))},
                {QStringLiteral("paths"), paths}};
            if (const AppNotification* question = shown ? shown(notification.id) : nullptr) {
              properties.insert(QStringLiteral("files"), notificationFileRows(*question));
              properties.insert(QStringLiteral("blockedFiles"), notificationBlockedFileRows(*question));
            }
            return properties;
          }};
}

RequestDialogWindows::RequestDialogWindows(std::shared_ptr<Services> services,
                                           QtWindowSystem& windows,
                                           WindowUtility& utility,
                                           QQmlEngine& engine,
                                           std::function<std::string(const std::string&)> localized)
    : requestWindows_(utility),
      host_(
          windows,
          engine,
          [&utility] { return utility.mainWindow(); },
          [this](WindowId window) { requestWindows_.orderAboveMainWindow(window); }),
      binding_(std::move(services), requestWindows_, host_, std::move(localized)) {
  host_.setContentSource(requestDialogContent([this](const std::string& id) { return binding_.shown(id); }));
  host_.setAnswerHandler([this](const RequestAnswer& answer) { binding_.answer(answer); });
}

}  // namespace orvanta
