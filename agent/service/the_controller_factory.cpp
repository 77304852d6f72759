#include "agent/service/the_controller_factory.h"

#include "agent/service/tarsel_client_controller.h"
#include "agent/service/tarsel_notification_controller.h"
#include "client/logging/logging.h"

namespace tarsel {

TheControllerFactory::TheControllerFactory(std::shared_ptr<orvanta::Scheduler> scheduler)
    : scheduler_(scheduler ? std::move(scheduler) : orvanta::Scheduler::system()) {}

std::vector<std::shared_ptr<orvanta::ControllerBase>> TheControllerFactory::createCoreControllers(
    const std::shared_ptr<orvanta::Services>&) {
  orvanta::Logging::shared().logger().trace("TarselControllerFactory", "create core controllers()");
  // The keep-awake manager's start and its callbacks join here with the agent loop's transitions.
  return {orvanta::makeController<TarselClientController>(),
          orvanta::makeController<TarselNotificationController>(scheduler_)};
}

}  // namespace tarsel
