#include "client/app/the_controller_factory.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "client/backend/http/core_request_http_service.h"
#include "client/backend/proxy/proxy_resolver.h"
#include "client/collaboration/chat_controller.h"
#include "client/collaboration/chat_info_controller.h"
#include "client/collaboration/enhanced_logging_controller.h"
#include "client/collaboration/laser_pointer_controller.h"
#include "client/collaboration/recorder_click_monitor.h"
#include "client/collaboration/whiteboard_controller.h"
#include "client/commandagent/ai_agent_controller.h"
#include "client/app/metrics_model_readers.h"
#include "client/app/program_composition.h"
#include "client/app/program_remote_shell.h"
#include "client/control/application/app_controller.h"
#include "client/control/client/client_controller.h"
#include "client/config/command_line_arguments.h"
#include "client/config/main_config.h"
#include "client/control/session/session_controller.h"
#include "client/control/state/state_controller.h"
#include "client/filetransfer/file_transfer_controller.h"
#include "client/framework/controllers/controller_base.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/services/services.h"
#include "client/framework/storage/client_configuration.h"
#include "client/logging/logging.h"
#include "client/metrics/metrics_controller.h"
#include "client/media/input/ovio.h"
#include "client/media/remote_control/remote_control_controller.h"
#include "client/media/streaming/screen_saver_inhibitor.h"
#include "client/media/streaming/streaming_controller.h"
#include "client/media/the_media_service.h"
#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/enhanced_log_channel.h"
#include "client/transport/channels/laser_pointer_channel.h"
#include "client/transport/channels/transport_services.h"
#include "client/transport/channels/whiteboard_channel.h"
#include "client/transport/loop/transport_controller.h"
#include "client/network/network_monitor.h"
#include "client/notifications/notifications_controller.h"
#include "platform/awake/display_wake.h"
#include "platform/net/http_client.h"
#include "platform/terminal/terminal_host.h"

namespace orvanta {

namespace {

// The registry's channel of class T; none in a registry without a communication service.
template <NamedChannel T>
std::shared_ptr<T> channelOf(const std::shared_ptr<Services>& services) {
  auto communication = services->communication();
  return communication ? communication->channel<T>() : nullptr;
}

// Hands a loop's single measurement to the metrics loop.
void reportMetric(const std::weak_ptr<Services>& registry,
                  MetricsType metric,
                  MetricsModel::UpdateOperator op) {
  auto services = registry.lock();
  auto controllers = services ? services->controller() : nullptr;
  if (auto dispatch = controllers ? controllers->eventDispatch() : nullptr)
    dispatch->sendAsync(MetricsExternalEvent{MetricsExternalEvent::Report{std::move(metric), op}});
}

// The proxy credentials' store, opened when a credential is first stored or looked up: most runs meet no
// proxy that asks, and need neither the keyring's bus nor the root store's folder.
class DeferredProxySecretStore final : public platform::secrets::SecretStore {
 public:
  bool store(std::string_view name, std::string_view secret) override {
    auto target = opened();
    return target && target->store(name, secret);
  }
  std::optional<std::string> load(std::string_view name) override {
    auto target = opened();
    return target ? target->load(name) : std::nullopt;
  }
  bool remove(std::string_view name) override {
    auto target = opened();
    return !target || target->remove(name);
  }

 private:
  std::shared_ptr<platform::secrets::SecretStore> opened() {
    std::call_once(once_, [this] {
      const auto& rootFolder = ClientConfiguration::shared().rootSecretsFolder;
      store_ = ProxyCredentialsStorage::defaultSecretStore(
          rootFolder ? std::filesystem::path(*rootFolder)
                     : std::filesystem::path(ProxyCredentialsStorage::kRootFolder));
    });
    return store_;
  }

  std::once_flag once_;
  std::shared_ptr<platform::secrets::SecretStore> store_;
};

// The process's proxy manager: the command line's proxy, else the machine's settings (environment, desktop,
// PAC); credentials that worked are kept in the user's keyring (root: a private file store) for later runs.
std::shared_ptr<ProxyManager> makeProxyManager() {
  auto options = ProxyManager::optionsFromCommandLine(CommandLineArguments::shared());
  options.resolver = ProxyResolver::system(platform::net::networkHttpClient());
  options.credentialsStorage =
      std::make_shared<ProxyCredentialsStorage>(std::make_shared<DeferredProxySecretStore>());
  return std::make_shared<ProxyManager>(std::move(options));
}

}  // namespace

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
      .proxyManager = makeProxyManager(),
      // Proxy credentials the user types are tried on the back end first, with its trust anchors.
      .probeUrl = [] { return MainConfig::shared().BaseUrl(); },
      .probeTrustAnchorsPem =
          CoreRequestHTTPService::optionsFrom(ClientConfiguration::shared()).trustAnchorsPem,
      .probeClient = platform::net::networkHttpClient()}));
  // Mouse commands land on the shared display.
  RemoteControlController::Links remoteControlLinks;
  remoteControlLinks.currentDisplay = [weak = std::weak_ptr<StreamingController>(streaming)]() -> uint32_t {
    auto held = weak.lock();
    return held ? held->model().currentDisplayID : 0;
  };
  remoteControlLinks.shellEnvironment = programShellEnvironment(registry);
  controllers.push_back(makeController<RemoteControlController>(RemoteControlController::Options{
      .services = registry,
      .links = std::move(remoteControlLinks),
      // Local input of every device of the X server, for pausing remote control while the user works.
      .monitor = std::shared_ptr<platform::InputMonitor>(platform::makeX11InputMonitor()),
      .scheduler = Scheduler::system(),
      .clipboardExecutor = mainThreadExecutor(),
      .input = OVIO::shared(),
  }));
  controllers.push_back(makeController<LaserPointerController>(LaserPointerController::Options{
      .channel = channelOf<LaserPointerChannel>(services),
      .dataModel = services->dataModel(),
      .laserPointer = services->laserPointer(),
      .services = registry,
  }));
  // The whiteboard has no loop; the application shape gives it its overlay before any window exists.
  controllers.push_back(makeController<WhiteboardController>(WhiteboardController::Options{
      .channel = channelOf<WhiteboardChannel>(services),
      .dataModel = services->dataModel(),
      .mainQueue = &QtMainQueue::shared(),
  }));
  // The session keeps the display awake through the desktop's screen saver and the X server while it runs.
  // A session's brand reaches the theme at once and the next start through the branding cache.
  controllers.push_back(makeController<SessionController>(
      SessionController::Options{.services = registry,
                                 .displayWake = platform::awake::makeDesktopDisplayWake(),
                                 .applyBranding = applySessionBranding}));
  controllers.push_back(makeController<ChatInfoController>(ChatInfoController::Options{
      .chatInfo = channelOf<ChatInfoChannel>(services),
      .services = registry,
  }));
  controllers.push_back(makeController<ChatController>(ChatController::Options{
      .chatChannel = channelOf<ChatChannel>(services),
      .chatInfoChannel = channelOf<ChatInfoChannel>(services),
      .services = registry,
  }));
  {
    // Out-of-range values count as no value: the default consent deadline applies.
    const auto promptTimeout = CommandLineArguments::shared().intValue("userPromptTimeoutSeconds");
    const auto transport = services ? services->transport() : nullptr;
    controllers.push_back(makeController<ClientController>(ClientController::Options{
        .services = registry,
        // Consent polls, the certificate question and the end of a meeting go to the back end.
        .backend = transport ? transport->backend() : nullptr,
        .userPromptTimeoutSeconds = promptTimeout && *promptTimeout > 0 && *promptTimeout <= 86400
                                        ? std::optional<int>(static_cast<int>(*promptTimeout))
                                        : std::nullopt,
        // The login window's copy closes without a countdown after its session.
        .rootLoginWindowRun =
            CommandLineArguments::shared().runLocationKind() == RunLocationKind::installedRootRun,
        // The expiration handler comes from the lifecycle delegate at start, which knows the run's kind.
        .extraTrustAnchorsPem = ClientConfiguration::shared().extraTrustAnchorsPem,
        .deviceCertificatesFolder = ClientConfiguration::shared().deviceCertificatesFolder,
        .networkConnected =
            [] { return NetworkMonitor::shared().networkState() == NetworkConnectionState::connected; },
        .stopNetworkMonitoring = [] { NetworkMonitor::shared().cancel(); },
    }));
  }
  controllers.push_back(makeController<NotificationsController>(NotificationsController::Options{
      .services = registry,
      .effects = {.unattended = CommandLineArguments::shared().unattended(),
                  .reportResponseTime =
                      [registry](std::int64_t milliseconds) {
                        reportMetric(registry, MetricsType(MetricId::userNotificationsTime, milliseconds),
                                     MetricsModel::UpdateOperator::sum);
                      }},
  }));
  controllers.push_back(makeController<StateController>(StateController::Options{.services = registry}));
  controllers.push_back(makeController<AppController>(
      AppController::Options{.services = registry, .mainQueue = &QtMainQueue::shared()}));
  controllers.push_back(makeController<EnhancedLoggingController>(EnhancedLoggingController::Options{
      .enhancedLogging = std::dynamic_pointer_cast<TheEnhancedLoggingService>(services->enhancedLogging()),
      .dataModel = services->dataModel(),
      .channel = channelOf<EnhancedLogChannel>(services),
      .scheduler = Scheduler::system(),
      // A monitor of its own, opened whenever recording starts and closed when it stops.
      .clickMonitor =
          [](std::function<void(const RecordedClick&)> handler) {
            return recorderClickMonitor(x11RecorderClickSources())(std::move(handler));
          },
      .services = registry,
  }));
  controllers.push_back(makeController<AIAgentController>(AIAgentController::programDependencies(
      registry, platform::makeXtermTerminalHost(),
      [](std::function<void()> task) { QtMainQueue::shared().post(std::move(task)); })));
  // The metrics loop runs without a loop logger: its own updates are never reported as metrics.
  controllers.push_back(makeController<MetricsController>(MetricsController::Dependencies{
      .services = registry,
      .scheduler = Scheduler::system(),
      .measurements = MetricsController::systemMeasurements(),
      .build = BuildInfo::main(),
      .mediaVersion =
          [registry] {
            auto services = registry.lock();
            auto media = services ? std::dynamic_pointer_cast<TheMediaService>(services->media()) : nullptr;
            return media ? media->mediaServiceVersion() : std::string();
          },
      .models = programMetricsReaders(registry),
      .now = {},
  }));
  return controllers;
}

}  // namespace orvanta
