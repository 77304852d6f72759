#include "client/ui/session/qt/notification_sheet_state.h"

#include <utility>

namespace orvanta {

NotificationSheetState::NotificationSheetState(std::unique_ptr<NotificationsViewModel> viewModel,
                                               QObject* parent)
    : QObject(parent), viewModel_(std::move(viewModel)) {
  connect(viewModel_.get(), &NotificationsViewModel::hasNotificationChanged, this,
          &NotificationSheetState::refreshed);
}

NotificationSheetState::~NotificationSheetState() = default;

bool NotificationSheetState::modalPending() const {
  const auto& notification = viewModel_->newNotification();
  return notification && notification->presentationType == AppNotification::PresentationType::modal;
}

}  // namespace orvanta
