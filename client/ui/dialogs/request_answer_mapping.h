#pragma once

#include "client/notifications/notifications_events.h"
#include "client/ui/foundation/request_window_manager.h"

namespace orvanta {

// What a request window needs to know of a non-modal question.
RequestNotification toRequestNotification(const AppNotification& notification);

// The loop's user event for an answer given in the request window of `notification`.
NotificationsUserEvent toUserEvent(const RequestAnswer& answer, const AppNotification& notification);

}  // namespace orvanta
