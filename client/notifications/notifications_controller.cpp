#include "client/notifications/notifications_controller.h"

#include <utility>

#include "client/filetransfer/events/file_item.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

template <typename... Cases>
void routeAll(EffectRouter<NotificationsEffect>& router,
              const std::shared_ptr<const NotificationsEffectHandler>& effects,
              std::variant<Cases...>*) {
  (router.template on<Cases>([effects](const Cases& item) { effects->handle(NotificationsEffect{item}); }),
   ...);
}

}  // namespace

NotificationsController::NotificationsController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key),
      options_(std::move(options)),
      effects_(std::make_shared<NotificationsEffectHandler>(options_.effects)) {
  if (!options_.newId)
    options_.newId = [] { return newFileItemId(); };
}

NotificationsController::Result NotificationsController::updateForUserEvent(
    const NotificationsModel& model,
    const NotificationsUserEvent& event) {
  const std::string& id = event.notification().id;
  if (!model.hasNotification(id)) {
    Logging::shared().logger().warning(
        NotificationsEffectHandler::kLogComponent,
        "answer for a notification that is no longer pending dropped, id: " + id);
  }
  return reduceNotifications(model, event, NotificationStamp{});
}

NotificationsController::Result NotificationsController::updateForExternalEvent(
    const NotificationsModel& model,
    const NotificationsExternalEvent& event) {
  return reduceNotifications(model, event, NotificationStamp{options_.newId(), options_.now()});
}

EffectRouter<NotificationsEffect> NotificationsController::effectRouter() {
  EffectRouter<NotificationsEffect> router;
  routeAll(router, effects_, static_cast<decltype(NotificationsEffect::value)*>(nullptr));
  return router;
}

}  // namespace orvanta
