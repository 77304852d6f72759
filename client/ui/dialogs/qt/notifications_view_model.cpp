#include "client/ui/dialogs/qt/notifications_view_model.h"

#include <utility>
#include <variant>

#include "client/filetransfer/qt/views/file_transfer_rules.h"
#include "client/ui/dialogs/notification_dialog_rules.h"
#include "client/ui/dialogs/notification_view_rules.h"

namespace orvanta {

NotificationsViewModel::NotificationsViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

void NotificationsViewModel::update(const NotificationsModel& model) {
  setDataModel(model);
  newNotification_ = modalNotificationToShow(model);
  Q_EMIT hasNotificationChanged();
}

void NotificationsViewModel::answer(NotificationsUserEvent event) {
  send(std::move(event));
  newNotification_.reset();
  Q_EMIT hasNotificationChanged();
}

void NotificationsViewModel::answerDialog(bool result,
                                          bool alwaysAllow,
                                          const QString& user,
                                          const QString& password) {
  if (!newNotification_)
    return;
  answer(notificationAnswerEvent(
      *newNotification_, DialogAnswer{result, alwaysAllow, user.toStdString(), password.toStdString()}));
}

QString NotificationsViewModel::dialogKind() const {
  if (!newNotification_)
    return {};
  return QString::fromUtf8(notificationDialogName(notificationDialogOf(*newNotification_)).data());
}

QString NotificationsViewModel::description() const {
  return newNotification_ ? QString::fromStdString(newNotification_->description) : QString();
}

int NotificationsViewModel::notificationType() const {
  return newNotification_ ? static_cast<int>(newNotification_->notificationType) : 0;
}

bool NotificationsViewModel::nonModal() const {
  return newNotification_ &&
         newNotification_->presentationType == AppNotification::PresentationType::nonModal;
}

bool NotificationsViewModel::defaultYes() const {
  return newNotification_ ? notificationDefaultYes(*newNotification_) : true;
}

QString NotificationsViewModel::label() const {
  return newNotification_ ? QString::fromStdString(notificationLabel(*newNotification_)) : QString();
}

bool NotificationsViewModel::showDeleteCheckbox() const {
  return newNotification_ && notificationShowsDeleteCheckbox(*newNotification_);
}

double NotificationsViewModel::dialogWidth() const {
  return newNotification_ ? notificationDialogFrame(notificationDialogOf(*newNotification_)).width.value_or(0)
                          : 0;
}

double NotificationsViewModel::dialogHeight() const {
  return newNotification_
             ? notificationDialogFrame(notificationDialogOf(*newNotification_)).height.value_or(0)
             : 0;
}

QVariant NotificationsViewModel::requestor() const {
  if (!newNotification_ || !newNotification_->requestor)
    return {};
  return QString::fromStdString(*newNotification_->requestor);
}

QStringList NotificationsViewModel::paths() const {
  QStringList result;
  if (!newNotification_)
    return result;
  const auto* removal = std::get_if<AppNotification::ResponseType::RemoveExistingAppsDialog>(
      &newNotification_->responseType.value);
  if (removal == nullptr)
    return result;
  for (const auto& path : removal->paths)
    result.append(QString::fromStdString(path));
  return result;
}

QVariant NotificationsViewModel::files() const {
  if (!newNotification_)
    return {};
  return notificationFileRows(*newNotification_);
}

QVariantList NotificationsViewModel::blockedFiles() const {
  return newNotification_ ? notificationBlockedFileRows(*newNotification_) : QVariantList();
}

QVariant notificationFileRows(const AppNotification& notification) {
  const auto files = notification.extraItems<FileItem>();
  if (!files)
    return {};
  return FileTransferRules::downloadDialogFiles(*files);
}

QVariantList notificationBlockedFileRows(const AppNotification& notification) {
  const auto items = notification.extraItems<BlockedFileItem>();
  return items ? FileTransferRules::blockedFileRows(*items) : QVariantList();
}

}  // namespace orvanta
