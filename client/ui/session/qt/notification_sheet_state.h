#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>

#include "client/ui/dialogs/qt/notifications_view_model.h"

namespace orvanta {

// Whether the main window shows a notification sheet: the oldest pending question of the notifications loop
// when it is modal (non-modal ones have windows of their own). `refreshed` follows every update of the
// notifications model, also when the question stays the same: the root view then closes its sheet and, while a
// modal question is pending, begins a new one for it. Owns the NotificationsViewModel. Main thread.
class NotificationSheetState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by SessionViewModels.")
  Q_PROPERTY(bool modalPending READ modalPending NOTIFY refreshed)
  // The NotificationsViewModel the sheet's view answers through.
  Q_PROPERTY(QObject* notificationsViewModel READ notificationsViewModel CONSTANT)

 public:
  NotificationSheetState(std::unique_ptr<NotificationsViewModel> viewModel, QObject* parent = nullptr);
  ~NotificationSheetState() override;

  bool modalPending() const;
  QObject* notificationsViewModel() const { return viewModel_.get(); }

 Q_SIGNALS:
  void refreshed();

 private:
  std::unique_ptr<NotificationsViewModel> viewModel_;
};

}  // namespace orvanta
