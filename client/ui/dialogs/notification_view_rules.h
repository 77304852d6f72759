#pragma once

#include <optional>
#include <vector>

#include "client/notifications/notifications_model.h"

namespace orvanta {

// What the main window shows from the notifications model: the oldest pending modal question, one at a time.
std::optional<AppNotification> modalNotificationToShow(const NotificationsModel& model);

// The non-modal questions that have (or are to get) a window of their own, and those that left the model since
// the lists were started (their windows close). Kept by id: a question's window is opened once, follows its
// updated copy (a merged list of blocked files) and is closed when the question leaves.
struct RequestLists {
  std::vector<AppNotification> requests;
  std::vector<AppNotification> completedRequests;  // in the order they left; never shortened
};

// Every update: ids new to `requests` are appended in the model's order, ids already there are replaced in
// place by the model's copy, and ids gone from the model move to `completedRequests` at once.
RequestLists updateRequestLists(const RequestLists& current, const NotificationsModel& model);

}  // namespace orvanta
