#pragma once

#include <memory>
#include <optional>

#include "client/framework/qt/view_model.h"
#include "client/ui/dialogs/events/notifications_events.h"
#include "client/ui/dialogs/events/notifications_model.h"

namespace orvanta {

// The main window's view of the notifications loop: the one modal question to show now (the oldest pending).
// Main thread.
class NotificationsViewModel final : public ViewModelWithEvents<NotificationsUserEvent, NotificationsModel> {
  Q_OBJECT
  Q_PROPERTY(bool hasNotification READ hasNotification NOTIFY hasNotificationChanged)

 public:
  explicit NotificationsViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  const std::optional<AppNotification>& newNotification() const { return newNotification_; }
  bool hasNotification() const { return newNotification_.has_value(); }

  // Sends the user's answer and stops showing the question; the loop's next model brings the next one.
  void answer(NotificationsUserEvent event);

 Q_SIGNALS:
  // After every update, also when the question shown stays the same.
  void hasNotificationChanged();

 protected:
  void update(const NotificationsModel& model) override;

 private:
  std::optional<AppNotification> newNotification_;
};

}  // namespace orvanta
