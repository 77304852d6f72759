#include "agent/service/the_controller_factory.h"

#include "agent/service/awake_network_manager.h"
#include "agent/service/password_manager.h"
#include "agent/service/rest_service.h"
#include "agent/service/tarsel_client_controller.h"
#include "agent/service/tarsel_notification_controller.h"
#include "agent/service/tarsel_session_controller.h"
#include "agent/service/the_services.h"
#include "agent/service/the_tarsel_socket_service.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/logging/logging.h"

namespace tarsel {

TheControllerFactory::TheControllerFactory(std::shared_ptr<orvanta::Scheduler> scheduler)
    : TheControllerFactory(Options{std::move(scheduler), nullptr, nullptr, {}}) {}

TheControllerFactory::TheControllerFactory(Options options) : options_(std::move(options)) {
  if (!options_.scheduler)
    options_.scheduler = orvanta::Scheduler::system();
}

std::vector<std::shared_ptr<orvanta::ControllerBase>> TheControllerFactory::createCoreControllers(
    const std::shared_ptr<orvanta::Services>& services) {
  orvanta::Logging::shared().logger().trace("TarselControllerFactory", "create core controllers()");
  auto registry = std::dynamic_pointer_cast<TheServices>(services);
  auto session = std::dynamic_pointer_cast<TarselSessionController>(options_.supportSession);
  if (session && registry)
    session->completeFrom(*registry);
  TarselClientController::Dependencies deps;
  deps.scheduler = options_.scheduler;
  deps.supportSession = options_.supportSession;
  deps.setUpdaterGroupId = options_.setUpdaterGroupId;
  if (registry) {
    deps.socket = registry->tarselSocket();
    deps.storage = registry->storage();
    deps.interprocessCommunication = registry->interprocessCommunication();
    if (auto rest = registry->rest())
      deps.validateOrgKey = [rest](const std::string& key,
                                   RequestHTTPService::Completion<ValidateOrgKeyResponse> completion) {
        rest->validateOrgKey(key, std::move(completion));
      };
    if (auto passwords = registry->passwordManager()) {
      deps.generateKeyPair = [passwords] { return passwords->generateKeyPair(); };
      deps.deviceSignature = [passwords] { return passwords->deviceSignature(); };
    }
  }
  auto client = orvanta::makeController<TarselClientController>(std::move(deps));
  // The support-client side reads the loop's model and hands its events to it.
  if (session) {
    session->attach(client);
    // Notices become long toasts that dismiss themselves.
    std::weak_ptr<orvanta::Services> weakServices = services;
    session->setNotifier([weakServices](const std::string& message) {
      auto registry = std::dynamic_pointer_cast<TheServices>(weakServices.lock());
      auto controllers = registry ? registry->controller() : nullptr;
      auto dispatch = controllers ? controllers->eventDispatch() : nullptr;
      if (!dispatch)
        return;
      auto toast = std::make_shared<const ToastNotification>(
          ToastNotification{message, ToastNotificationDuration::longDuration, true});
      dispatch->sendAsync(TarselNotificationExternalEvent{TarselNotificationExternalEvent::Show{toast}});
    });
  }
  if (options_.awakeManager)
    client->installAwakeCallbacks(*options_.awakeManager);
  return {client, orvanta::makeController<TarselNotificationController>(options_.scheduler)};
}

}  // namespace tarsel
