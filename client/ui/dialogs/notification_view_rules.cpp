#include "client/ui/dialogs/notification_view_rules.h"

#include <algorithm>

namespace orvanta {

namespace {

bool isNonModal(const AppNotification& notification) {
  return notification.presentationType == AppNotification::PresentationType::nonModal;
}

}  // namespace

std::optional<AppNotification> modalNotificationToShow(const NotificationsModel& model) {
  for (const auto& notification : model.notifications) {
    if (!isNonModal(notification))
      return notification;
  }
  return std::nullopt;
}

RequestLists updateRequestLists(const RequestLists& current, const NotificationsModel& model) {
  std::vector<AppNotification> pending;
  std::copy_if(model.notifications.begin(), model.notifications.end(), std::back_inserter(pending),
               isNonModal);
  const auto findIn = [](const std::vector<AppNotification>& list, const std::string& id) {
    return std::find_if(list.begin(), list.end(), [&](const AppNotification& item) { return item.id == id; });
  };

  RequestLists next;
  next.completedRequests = current.completedRequests;
  for (const auto& request : current.requests) {
    auto fresh = findIn(pending, request.id);
    if (fresh == pending.end()) {
      next.completedRequests.push_back(request);
    } else if (findIn(next.requests, request.id) == next.requests.end()) {
      next.requests.push_back(*fresh);
    }
  }
  for (const auto& notification : pending) {
    if (findIn(next.requests, notification.id) == next.requests.end())
      next.requests.push_back(notification);
  }
  return next;
}

}  // namespace orvanta
