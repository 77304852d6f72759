#include "client/ui/dialogs/qt/notifications_view_model.h"

#include <utility>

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

}  // namespace orvanta
