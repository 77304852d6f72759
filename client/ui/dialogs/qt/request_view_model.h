#pragma once

#include <memory>
#include <vector>

#include "client/framework/qt/view_model.h"
#include "client/notifications/notifications_events.h"
#include "client/notifications/notifications_model.h"
#include "client/ui/dialogs/notification_view_rules.h"

namespace orvanta {

// The request windows' view of the notifications loop: the non-modal questions that get a window of their own,
// and those that left the loop (their windows close). Main thread.
class RequestViewModel final : public ViewModelWithEvents<NotificationsUserEvent, NotificationsModel> {
  Q_OBJECT

 public:
  explicit RequestViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  const std::vector<AppNotification>& requests() const { return lists_.requests; }
  const std::vector<AppNotification>& completedRequests() const { return lists_.completedRequests; }

 Q_SIGNALS:
  // After every update: both lists as they now are.
  void requestsChanged();

 protected:
  void update(const NotificationsModel& model) override;

 private:
  RequestLists lists_;
};

}  // namespace orvanta
