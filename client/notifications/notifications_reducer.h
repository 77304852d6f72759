#pragma once

#include <string>

#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"
#include "client/notifications/notifications_events.h"
#include "client/notifications/notifications_model.h"

namespace orvanta {

using NotificationsEvent =
    ControllerEvent<NotificationsUserEvent, NoEffectsFeedbackEvent, NotificationsExternalEvent>;
using NotificationsUpdate = UpdateResult<NotificationsModel, NotificationsEffect>;

// Identity and time of a notification built from the event being reduced (the controller makes a new one for
// every event, so the reducer stays a function of its arguments).
struct NotificationStamp {
  std::string id;
  AppNotification::Clock::time_point created;
};

// Everything the notifications loop decides from its model and one event. New questions are queued (or
// answered at once with their default while bypassing); an answer removes its question and names the callback
// call as an effect, but only while the question is still pending, so no callback runs twice; a certificate
// warning or proxy prompt removed unanswered gets its refusing answer.
NotificationsUpdate reduceNotifications(const NotificationsModel& model,
                                        const NotificationsEvent& event,
                                        const NotificationStamp& stamp);

// The record a question event becomes; none for the events that ask nothing.
std::optional<AppNotification> makeNotification(const NotificationsExternalEvent& event,
                                                const NotificationStamp& stamp);

}  // namespace orvanta
