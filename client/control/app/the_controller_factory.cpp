#include "client/control/app/the_controller_factory.h"

#include "client/control/client/client_controller.h"
#include "client/control/config/command_line_arguments.h"
#include "client/control/placeholder_controllers.h"
#include "client/control/session/session_controller.h"
#include "client/control/state/state_controller.h"
#include "client/filetransfer/file_transfer_controller.h"
#include "client/framework/controllers/controller_base.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/media/remote_control/remote_control_controller.h"
#include "client/media/streaming/screen_saver_inhibitor.h"
#include "client/media/streaming/streaming_controller.h"
#include "client/transport/loop/transport_controller.h"
#include "client/ui/dialogs/notifications_controller.h"

namespace orvanta {

std::vector<std::shared_ptr<ControllerBase>> TheControllerFactory::createCoreControllers(
    const std::shared_ptr<Services>& services) {
  Logging::shared().logger().trace("CoreControllerFactory", "create core controllers()");
  // The loops keep the registry only weakly: it owns them through the controller service.
  const std::weak_ptr<Services> registry = services;
  std::vector<std::shared_ptr<ControllerBase>> controllers;
  controllers.reserve(16);
  controllers.push_back(
      makeController<FileTransferController>(FileTransferController::dependenciesFrom(registry)));
  auto streaming = makeController<StreamingController>(StreamingController::Options{
      .services = registry,
      .links = {},
      .sleepInhibitor = makeSessionScreenSaverInhibitor(),
      .scheduler = Scheduler::system(),
      .rootRun = CommandLineArguments::shared().runLocationKind() == RunLocationKind::installedRootRun,
      .publishSharedDisplay = true,
  });
  controllers.push_back(streaming);
  controllers.push_back(makeController<TransportController>(TransportController::Options{
      .services = registry,
      .proxyManager = std::make_shared<ProxyManager>(
          ProxyManager::optionsFromCommandLine(CommandLineArguments::shared()))}));
  // Mouse commands land on the shared display.
  RemoteControlController::Links remoteControlLinks;
  remoteControlLinks.currentDisplay = [weak = std::weak_ptr<StreamingController>(streaming)]() -> uint32_t {
    auto held = weak.lock();
    return held ? held->model().currentDisplayID : 0;
  };
  controllers.push_back(makeController<RemoteControlController>(RemoteControlController::Options{
      .services = registry,
      .links = std::move(remoteControlLinks),
      // Local input of every device of the X server, for pausing remote control while the user works.
      .monitor = std::shared_ptr<platform::InputMonitor>(platform::makeX11InputMonitor()),
      .scheduler = Scheduler::system(),
      .clipboardExecutor = mainThreadExecutor(),
  }));
  controllers.push_back(
      makeController<PlaceholderLaserPointerController>(ControllerKind::laserPointer, registry));
  // The whiteboard has no loop; the application attaches its overlay later through controller(whiteboard).
  controllers.push_back(makeController<PlaceholderPlainController>(ControllerKind::whiteboard));
  controllers.push_back(makeController<SessionController>(SessionController::Options{.services = registry}));
  controllers.push_back(makeController<PlaceholderChatInfoController>(ControllerKind::chatInfo, registry));
  controllers.push_back(makeController<PlaceholderChatController>(ControllerKind::chat, registry));
  {
    // Out-of-range values count as no value: the default consent deadline applies.
    const auto promptTimeout = CommandLineArguments::shared().intValue("userPromptTimeoutSeconds");
    controllers.push_back(makeController<ClientController>(ClientController::Options{
        .services = registry,
        .userPromptTimeoutSeconds = promptTimeout && *promptTimeout > 0 && *promptTimeout <= 86400
                                        ? std::optional<int>(static_cast<int>(*promptTimeout))
                                        : std::nullopt,
    }));
  }
  controllers.push_back(makeController<NotificationsController>(NotificationsController::Options{
      .services = registry,
      .effects = {.unattended = CommandLineArguments::shared().unattended(),
                  // The metrics loop takes no reported values yet; the time is measured but not kept.
                  .reportResponseTime = {}},
  }));
  controllers.push_back(makeController<StateController>(StateController::Options{.services = registry}));
  controllers.push_back(makeController<PlaceholderAppController>(ControllerKind::app, registry));
  controllers.push_back(
      makeController<PlaceholderEnhancedLoggingController>(ControllerKind::enhancedLogging, registry));
  controllers.push_back(makeController<PlaceholderAIAgentController>(ControllerKind::aiAgent, registry));
  // The metrics loop runs without a loop logger: its own updates are never reported as metrics.
  controllers.push_back(
      makeController<PlaceholderMetricsController>(ControllerKind::metrics, registry, false));
  return controllers;
}

}  // namespace orvanta
