#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"
#include "client/notifications/notifications_events.h"
#include "client/notifications/notifications_model.h"
#include "client/notifications/notifications_effect_handler.h"
#include "client/notifications/notifications_reducer.h"

namespace orvanta {

// The one road by which the client asks the user something: senders post a NotificationsExternalEvent with a
// callback, the views answer with a NotificationsUserEvent, and the loop calls the callback on its own thread.
class NotificationsController final : public ControllerWithEventHandlers<NotificationsModel,
                                                                         NotificationsUserEvent,
                                                                         NoEffectsFeedbackEvent,
                                                                         NotificationsExternalEvent,
                                                                         NotificationsEffect> {
 public:
  struct Options {
    std::weak_ptr<Services> services{};  // for the loop logger
    NotificationsEffectHandler::Options effects{};
    // A new notification id (upper-case UUID text) and the current time; replaceable for tests.
    std::function<std::string()> newId{};
    std::function<AppNotification::Clock::time_point()> now = [] { return AppNotification::Clock::now(); };
  };

  NotificationsController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::notifications; }

 protected:
  Result updateForUserEvent(const NotificationsModel& model, const NotificationsUserEvent& event) override;
  Result updateForExternalEvent(const NotificationsModel& model,
                                const NotificationsExternalEvent& event) override;
  EffectRouter<NotificationsEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  Options options_;
  std::shared_ptr<const NotificationsEffectHandler> effects_;
};

}  // namespace orvanta
