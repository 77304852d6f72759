#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

#include "client/framework/qt/view_model.h"
#include "client/notifications/notifications_events.h"
#include "client/notifications/notifications_model.h"

namespace orvanta {

// The main window's view of the notifications loop: the one modal question to show now (the oldest pending).
// Main thread.
class NotificationsViewModel final : public ViewModelWithEvents<NotificationsUserEvent, NotificationsModel> {
  Q_OBJECT
  Q_PROPERTY(bool hasNotification READ hasNotification NOTIFY hasNotificationChanged)
  // The question shown, for the notifications view: which dialog answers it ("" while there is none) and
  // that dialog's options.
  Q_PROPERTY(QString dialogKind READ dialogKind NOTIFY hasNotificationChanged)
  Q_PROPERTY(QString description READ description NOTIFY hasNotificationChanged)
  Q_PROPERTY(int notificationType READ notificationType NOTIFY hasNotificationChanged)
  Q_PROPERTY(bool nonModal READ nonModal NOTIFY hasNotificationChanged)
  Q_PROPERTY(bool defaultYes READ defaultYes NOTIFY hasNotificationChanged)
  Q_PROPERTY(QString label READ label NOTIFY hasNotificationChanged)
  Q_PROPERTY(bool showDeleteCheckbox READ showDeleteCheckbox NOTIFY hasNotificationChanged)
  // The frame the view puts around the dialog; 0: the dialog's own size.
  Q_PROPERTY(double dialogWidth READ dialogWidth NOTIFY hasNotificationChanged)
  Q_PROPERTY(double dialogHeight READ dialogHeight NOTIFY hasNotificationChanged)
  // The requestor's name, or undefined.
  Q_PROPERTY(QVariant requestor READ requestor NOTIFY hasNotificationChanged)
  // The other installed copies the removal question lists; empty for every other question.
  Q_PROPERTY(QStringList paths READ paths NOTIFY hasNotificationChanged)
  // The offered files of a download question ([{name, sizeText}]); undefined when it carries none.
  Q_PROPERTY(QVariant files READ files NOTIFY hasNotificationChanged)
  // The refused files of the blocked-files notice ([{id, name, reason}]); empty for every other question.
  Q_PROPERTY(QVariantList blockedFiles READ blockedFiles NOTIFY hasNotificationChanged)

 public:
  explicit NotificationsViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  const std::optional<AppNotification>& newNotification() const { return newNotification_; }
  bool hasNotification() const { return newNotification_.has_value(); }

  // Sends the user's answer and stops showing the question; the loop's next model brings the next one.
  void answer(NotificationsUserEvent event);
  // The answer of the dialog shown: yes/allow/end/proceed/save, the download's "from now on" box, the proxy
  // credentials. Nothing while no question is shown (a second press of an answered dialog).
  Q_INVOKABLE void answerDialog(bool result,
                                bool alwaysAllow = false,
                                const QString& user = {},
                                const QString& password = {});

  QString dialogKind() const;
  QString description() const;
  int notificationType() const;
  bool nonModal() const;
  bool defaultYes() const;
  QString label() const;
  bool showDeleteCheckbox() const;
  QVariant requestor() const;
  QStringList paths() const;
  QVariant files() const;
  QVariantList blockedFiles() const;
  double dialogWidth() const;
  double dialogHeight() const;

 Q_SIGNALS:
  // After every update, also when the question shown stays the same.
  void hasNotificationChanged();

 protected:
  void update(const NotificationsModel& model) override;

 private:
  std::optional<AppNotification> newNotification_;
};

// The rows the file-transfer dialogs list for a notification: its offered files ({name, sizeText}; undefined
// when it carries none, which leaves the table out) and its refused files ({id, name, reason}).
QVariant notificationFileRows(const AppNotification& notification);
QVariantList notificationBlockedFileRows(const AppNotification& notification);

}  // namespace orvanta
