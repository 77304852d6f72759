// The unattended agent: builds the agent's services and keeps them running until it is told to end.
//
//   OrvantaTarsel [consoleLogsLevel=<level>] [fileLogsLevel=<level>] [policy=always-prompt|auto-prompt|never-prompt]
//                 [configure]
//
// Only one copy runs per user: a second copy logs that it is a duplicate and ends with status 0; with
// "configure" it has the running copy open its configure window instead.
#include <unistd.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QMetaObject>
#include <QQmlEngine>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "agent/service/agent_configuration.h"
#include "agent/service/awake_network_manager.h"
#include "agent/service/event_sources.h"
#include "agent/service/ov_awake.h"
#include "agent/service/password_manager.h"
#include "agent/service/rest_service.h"
#include "agent/service/storage_key.h"
#include "agent/service/support_app_launcher.h"
#include "agent/service/tarsel_client_model.h"
#include "agent/service/tarsel_logging.h"
#include "agent/service/tarsel_session_controller.h"
#include "agent/service/the_launch_ctl_service.h"
#include "agent/service/the_services.h"
#include "agent/service/the_storage_service.h"
#include "agent/service/the_tarsel_socket_service.h"
#include "agent/service/wake_jobs.h"
#include "agent/ui/configure_request.h"
#include "agent/ui/configure_window.h"
#include "agent/ui/notice_window.h"
#include "agent/ui/panes/pane_environment.h"
#include "agent/ui/permissions_view_model.h"
#include "agent/ui/tarsel_startup.h"
#include "agent/ui/tarsel_status_item.h"
#include "agent/ui/tarsel_uninstaller.h"
#include "agent/ui/tarsel_updater.h"
#include "agent/ui/tarsel_view_model.h"
#include "agent/ui/uninstall_windows.h"
#include "base/scheduler.h"
#include "client/backend/proxy/proxy_credentials_storage.h"
#include "client/backend/proxy/proxy_resolver.h"
#include "client/config/command_line_arguments.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/text/localized.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/logging/applogger/application_logger.h"
#include "client/logging/crash/crash_report_utility.h"
#include "client/logging/logging.h"
#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/product_icon.h"
#include "client/update/app_updater.h"
#include "client/update/qt/update_window_qt.h"
#include "platform/awake/display_wake.h"
#include "platform/awake/sleep_inhibitor.h"
#include "platform/awake/suspend_clock.h"
#include "platform/input/input_injector.h"
#include "platform/ipc/bus.h"
#include "platform/ipc/shared_session_bus.h"
#include "platform/net/http_client.h"
#include "platform/presence/user_presence.h"
#include "platform/secrets/deferred_secret_store.h"
#include "platform/secrets/secret_store_libsecret.h"
#include "platform/socketio/socket_io_client.h"
#include "platform/x11/capture_permission.h"

Q_IMPORT_QML_PLUGIN(Orvanta_TarselPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_Tarsel_PanesPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace {

constexpr std::string_view kComponent = "AppDelegate";

// The log outputs of this process. The file output reads its switch from `storage` for every line.
tarsel::Logging& setUpLogging(std::shared_ptr<tarsel::TheStorageService> storage,
                              std::function<std::optional<std::string>()> socketId,
                              tarsel::TarselUploadLoggingDelegate::Upload upload) {
  tarsel::Logging::Options options;
  options.bundleIdentifier = tarsel::TheServices::Environment{}.bundleIdentifier;
  options.file.storage = storage;
  options.upload.storage = storage;
  options.upload.socketId = std::move(socketId);
  options.upload.upload = std::move(upload);
  return tarsel::Logging::setUp(std::move(options));
}

// Lets the lines logged so far reach their outputs before the process ends.
void drainLogs(tarsel::Logging& logging) {
  logging.logger().flush();
  logging.logger().shutdown();
  if (logging.tarselFileOutputDelegate())
    logging.tarselFileOutputDelegate()->waitUntilWritten();
}

// The support client the agent starts: the configured program when it is given as an absolute path, else
// "Orvanta" beside the agent's own executable.
std::filesystem::path supportClientExecutable() {
  const auto& configured = tarsel::AgentConfiguration::shared().supportAppForTarselBundleId;
  if (configured && !configured->empty() && configured->front() == '/')
    return *configured;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("/usr/bin/Orvanta") : self.parent_path() / "Orvanta";
}

// Where the single-instance lock lives (none: no private folder for it) and the lock, held for the run.
struct SingleInstance {
  std::shared_ptr<tarsel::SingleInstanceLock> lock = std::make_shared<tarsel::SingleInstanceLock>();
  std::optional<std::filesystem::path> folder;
};

// The single-instance check comes before any service starts: a duplicate must never open a second connection
// to the back end for the same device. None for a duplicate, which has logged so (and asked the running copy
// to open its configure window when `configureAsked`).
std::optional<SingleInstance> takeSingleInstance(const orvanta::CommandLineArguments& arguments,
                                                 bool configureAsked) {
  SingleInstance instance;
  // A storage of its own, only to find (and make private) the data folder; the registry makes its own.
  auto probe = std::make_shared<tarsel::TheStorageService>();
  std::optional<std::filesystem::path> dataFolder;
  if (auto file = probe->fileURL())
    dataFolder = file->parent_path();
  auto folder = tarsel::SingleInstanceLock::chooseFolder(std::getenv("XDG_RUNTIME_DIR"), dataFolder);
  instance.folder = folder;
  std::string error;
  const auto outcome =
      folder ? instance.lock->acquire(*folder, &error) : tarsel::SingleInstanceLock::Outcome::unavailable;
  if (outcome == tarsel::SingleInstanceLock::Outcome::heldElsewhere) {
    auto& logging = setUpLogging(probe, {}, {});
    tarsel::applyCommandLineLogVerbosity(arguments, logging);
    // The desktop's menu entry: the running copy opens its configure window.
    if (configureAsked && tarsel::ConfigureRequests::send(*folder, std::chrono::seconds(2))) {
      logging.logger().info(kComponent, "Asked the running Tarsel to open its configure window.");
      drainLogs(logging);
      return std::nullopt;
    }
    logging.logger().error(kComponent, "Duplicate Tarsel instance detected. Exiting.");
    drainLogs(logging);
    return std::nullopt;
  }
  auto& logger = orvanta::Logging::shared().logger();
  if (outcome == tarsel::SingleInstanceLock::Outcome::unavailable)
    // Without a private place for the lock the agent still runs, as it does where no check is possible.
    logger.warning(kComponent, "Single-instance check not possible: " +
                                   (folder ? error : std::string("no private folder for the lock")));
  else
    logger.trace(kComponent, "Single Tarsel instance confirmed (pid: " + std::to_string(::getpid()) + ").");
  return instance;
}

// The status item needs widgets (its menu); the application object is the main thread's loop.
void setUpApplication(QApplication& application) {
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(orvanta::productIcon());
  // The views' texts (qsTrId keys) from the same tables the client uses.
  tarsel::installViewTexts(application);
}

// What this desktop lets the agent do for a technician.
struct DesktopAbilities {
  // Remote control needs the X server's XTEST; asked once, the answer does not change while we run.
  bool inputInjection = false;
  std::shared_ptr<platform::CapturePermission> capture;
};

DesktopAbilities probeDesktop() {
  return {.inputInjection = platform::makeX11InputInjector() != nullptr,
          .capture = platform::makeX11CapturePermission()};
}

// The device key's keyring and where the support client's proxy passwords are read.
struct Keyrings {
  std::shared_ptr<platform::secrets::DeferredSecretStore> keyring;
  std::shared_ptr<platform::secrets::SecretStore> proxySecrets;
};

// The keyring is reached in the background: without one on the bus, the bus may take minutes to say so, and
// the status item and windows must not wait for it. Root keeps its proxy credentials in files instead.
Keyrings connectKeyrings(orvanta::ApplicationLogger& logger) {
  const auto keyringResolved = [&logger](bool available) {
    if (!available)
      logger.warning(kComponent,
                     "No keyring (Secret Service) on the session bus: the device key and proxy passwords "
                     "cannot be kept");
  };
  Keyrings keyrings;
  keyrings.keyring = std::make_shared<platform::secrets::DeferredSecretStore>(
      []() -> std::shared_ptr<platform::secrets::SecretStore> {
        return platform::secrets::LibsecretSecretStore::connect("Orvanta Tarsel");
      },
      keyringResolved);
  if (::geteuid() == 0) {
    keyrings.proxySecrets = orvanta::ProxyCredentialsStorage::defaultSecretStore();
  } else {
    // The client's items in the same keyring, found by name whatever their label.
    keyrings.proxySecrets = std::make_shared<platform::secrets::DeferredSecretStore>(
        [keyring = keyrings.keyring]() -> std::shared_ptr<platform::secrets::SecretStore> {
          return keyring->wait() ? std::make_shared<platform::secrets::LibsecretSecretStore>("Orvanta proxy")
                                 : nullptr;
        });
  }
  return keyrings;
}

// What the registry's services reach of the process: queues, sockets, the single-instance lock, the
// desktop's abilities, HTTP with the machine's proxies and the keyring.
tarsel::TheServices::Environment makeEnvironment(QObject* mainContext,
                                                 const SingleInstance& instance,
                                                 bool configureAsked,
                                                 const DesktopAbilities& desktop,
                                                 const Keyrings& keyrings,
                                                 std::shared_ptr<tarsel::UpdaterGroupId> updaterGroupId,
                                                 orvanta::ApplicationLogger& logger) {
  tarsel::TheServices::Environment environment;
  environment.scheduler = orvanta::Scheduler::system();
  environment.mainQueue = [mainContext](std::function<void()> task) {
    QMetaObject::invokeMethod(mainContext, std::move(task), Qt::QueuedConnection);
  };
  environment.makeSocketClient = [](platform::socketio::SocketIoOptions options)
      -> std::shared_ptr<platform::socketio::SocketIoConnection> {
    return platform::socketio::SocketIoClient::create(std::move(options));
  };
  environment.releaseSingleInstance = [instanceLock = instance.lock] { instanceLock->release(); };
  environment.retakeSingleInstance = [instanceLock = instance.lock, lockFolder = instance.folder, &logger] {
    if (!lockFolder)
      return true;
    std::string error;
    switch (instanceLock->acquire(*lockFolder, &error)) {
      case tarsel::SingleInstanceLock::Outcome::acquired:
        return true;
      case tarsel::SingleInstanceLock::Outcome::heldElsewhere:
        return false;
      case tarsel::SingleInstanceLock::Outcome::unavailable:
        logger.warning(kComponent, "Single-instance check not possible: " + error);
        return true;
    }
    return true;
  };
  // Handed over to the unit: what was logged reaches its outputs, then the process ends without tearing down
  // the services, whose threads still run.
  environment.exitProcess = [configureAsked, lockFolder = instance.folder](int status) {
    // The unit's copy opens the configure window this start was asked for, once it listens.
    if (configureAsked && lockFolder &&
        !tarsel::ConfigureRequests::send(*lockFolder, std::chrono::seconds(30)))
      orvanta::Logging::shared().logger().warning(
          kComponent, "The unit's copy did not take the request to open its configure window");
    drainLogs(tarsel::Logging::setUp({}));
    std::_Exit(status);
  };
  // Without root the board's serial cannot be read: the signature is then the machine's own id for the agent.
  environment.appSpecificMachineId = &tarsel::PasswordManager::appSpecificMachineId;
  // What "auth-validation" tells the service about this desktop.
  environment.screenRecordingAllowed = [capture = desktop.capture, mainContext] {
    if (capture && capture->granted())
      return true;
    if (capture)
      QMetaObject::invokeMethod(
          mainContext, [capture] { capture->request(); }, Qt::QueuedConnection);
    return false;
  };
  environment.remoteControlAllowed = [inputInjection = desktop.inputInjection] { return inputInjection; };
  // The group of the accepted key goes with every update check, the one at launch included.
  environment.setUpdaterGroupId = [updaterGroupId](const std::string& id) { updaterGroupId->set(id); };
  environment.httpClient = platform::net::networkHttpClient();
  environment.secretStore = keyrings.keyring;
  // Each REST request follows the machine's proxy settings; a proxy that asks for credentials gets the ones the
  // support client stored for it (the same user's keyring).
  environment.proxyResolver = orvanta::ProxyResolver::system(environment.httpClient);
  auto proxyCredentials = std::make_shared<orvanta::ProxyCredentialsStorage>(keyrings.proxySecrets);
  environment.proxyCredentials = [proxyCredentials](const std::string& host, uint16_t port) {
    return proxyCredentials->credentials({host, port});
  };
  return environment;
}

struct Buses {
  std::shared_ptr<platform::ipc::Bus> system;
  std::shared_ptr<platform::ipc::Bus> session;
};

Buses openBuses(orvanta::ApplicationLogger& logger) {
  auto openedSystemBus = platform::ipc::openSystemBus();
  if (!openedSystemBus)
    logger.info(kComponent, "No system bus: " + openedSystemBus.error().message);
  return {std::move(openedSystemBus).value_or(nullptr), platform::ipc::sharedSessionBus()};
}

// The wake-on-LAN period and the support-client side of the loop, both holding the machine awake through
// the same inhibitor and display hold; the registry fills in the session's services when the loops are made.
void addWakeAndSupportSession(tarsel::TheServices::Environment& environment,
                              const Buses& buses,
                              const orvanta::CommandLineArguments& arguments) {
  auto sleepInhibitor = platform::awake::makeLogindSleepInhibitor("OrvantaTarsel");
  // One display hold for the desktop's screen saver and the X server, shared by the wake-on-LAN period and
  // the support session.
  auto displayWake = platform::awake::makeDesktopDisplayWake("OrvantaTarsel");

  tarsel::AwakeNetworkManager::Options awake;
  awake.scheduler = environment.scheduler;
  awake.suspendedSeconds = [] { return platform::awake::suspendedSeconds(); };
  awake.inLocalSubnet = [](const std::string& address) { return tarsel::OVAwake::inLocalSubnet(address); };
  awake.sleepInhibitor = sleepInhibitor;
  awake.displayWake = displayWake;
  if (const auto& wakeString = tarsel::AgentConfiguration::shared().wakeString;
      wakeString && wakeString->size() == tarsel::kDefaultWakeString.size())
    awake.settings.wakeString = *wakeString;
  environment.awakeManager = std::make_shared<tarsel::AwakeNetworkManager>(std::move(awake));

  tarsel::TarselSessionController::Dependencies session;
  session.scheduler = environment.scheduler;
  environment.supportClientExecutable = supportClientExecutable();
  session.launcher =
      tarsel::makePosixSupportAppLauncher(*environment.supportClientExecutable, environment.scheduler);
  session.presence = platform::presence::makeDesktopPresenceStateProvider({buses.system, buses.session});
  session.sleepInhibitor = sleepInhibitor;
  session.displayWake = displayWake;
  session.ownArgumentsHavePrelogin = arguments.hasArgument("-prelogin");
  session.runsAsRoot = ::geteuid() == 0;
  // The service manager marks every process it starts for a unit.
  session.isServiceRun = std::getenv("INVOCATION_ID") != nullptr;
  environment.supportSession = std::make_shared<tarsel::TarselSessionController>(std::move(session));
}

// The log outputs of the running agent: the file switch and the uploads follow the registry's storage, socket
// and REST service.
tarsel::Logging& setUpServiceLogging(const std::shared_ptr<tarsel::TheServices>& services,
                                     const orvanta::CommandLineArguments& arguments) {
  std::weak_ptr<tarsel::TheServices> weakServices = services;
  auto& logging = setUpLogging(
      services->storage(),
      [weakServices]() -> std::optional<std::string> {
        auto registry = weakServices.lock();
        return registry && registry->tarselSocket() ? registry->tarselSocket()->id() : std::nullopt;
      },
      [weakServices](nlohmann::json lines, tarsel::TarselUploadLoggingDelegate::UploadDone done) {
        auto registry = weakServices.lock();
        if (!registry || !registry->rest())
          return false;
        return registry->rest()->uploadLogs(
            std::move(lines), [done = std::move(done)](std::optional<orvanta::TransportError> error) {
              done(error.has_value());
            });
      });
  tarsel::applyCommandLineLogVerbosity(arguments, logging);
  return logging;
}

// Crash reports go to the agent's own address; the only stored value among the tags is the device uuid.
void startCrashReports(const std::shared_ptr<tarsel::TheServices>& services) {
  orvanta::Logging::shared().setCrashReportCapture(orvanta::CrashReportUtility::logCapture());
  orvanta::CrashReportUtility::start(tarsel::AgentConfiguration::shared().crashReportDSN.value_or(""));
  orvanta::CrashReportUtility::setTag("Tarsel", orvanta::CrashReportTag::component);
  orvanta::CrashReportUtility::setTag(
      services->storage() ? services->storage()->get(tarsel::StorageKey::uuid).value_or("") : std::string(),
      orvanta::CrashReportTag::deviceUUID);
}

// The hand-over to the user unit waits on systemctl, so it runs off the main thread.
void handOverToUserUnit(std::weak_ptr<tarsel::TheServices> weakServices) {
  const char* testConfiguration = std::getenv("XCTestConfigurationFilePath");
  if (testConfiguration != nullptr)
    return;
  std::thread([weakServices] {
    auto registry = weakServices.lock();
    if (!registry || !registry->launchService())
      return;
    auto& log = orvanta::Logging::shared().logger();
    switch (registry->launchService()->relaunchAsService()) {
      case tarsel::TheLaunchCtlService::RelaunchResult::nothingToDo:
        break;
      case tarsel::TheLaunchCtlService::RelaunchResult::unitMissing:
        log.error(kComponent,
                  "The agent's user unit is missing so systemctl could not start Tarsel as service");
        break;
      case tarsel::TheLaunchCtlService::RelaunchResult::reloadFailed:
        log.error(kComponent, "Starting Tarsel as service (systemctl --user enable --now) failed.");
        break;
    }
  }).detach();
}

// What the configure window's panes reach of the program.
void setPaneEnvironment(const std::shared_ptr<tarsel::TheServices>& services,
                        const std::shared_ptr<orvanta::AppUpdater>& updater,
                        const DesktopAbilities& desktop,
                        const tarsel::Logging& logging,
                        const Keyrings& keyrings) {
  tarsel::PaneEnvironment panes;
  panes.registry = services;
  panes.updater.current = [updater]() -> std::shared_ptr<orvanta::UpdaterObject> {
    return updater ? updater->updater() : nullptr;
  };
  panes.updater.makeFallback = [updater]() -> std::shared_ptr<orvanta::UpdaterObject> {
    return updater ? updater->makeFallbackUpdater() : nullptr;
  };
  panes.permissionChecks = {[capture = desktop.capture] { return capture && capture->granted(); },
                            [inputInjection = desktop.inputInjection] { return inputInjection; }};
  panes.logFileURL = [file = logging.tarselFileOutputDelegate()]() -> std::optional<std::filesystem::path> {
    return file ? file->logFileURL() : std::nullopt;
  };
  panes.sessionBus = [] { return platform::ipc::sharedSessionBus(); };
  panes.keyringAvailable = [keyring = keyrings.keyring] { return keyring->available(); };
  tarsel::PaneEnvironment::set(std::move(panes));
}

// The uninstaller's steps, its alerts left to be given.
tarsel::TarselUninstaller::Options uninstallSteps(const std::shared_ptr<tarsel::TheServices>& services) {
  tarsel::TarselUninstaller::Options removal;
  {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Installed beside the agent, with its polkit action naming that path.
    removal.removalProgram = (error ? std::filesystem::path("/usr/libexec/orvanta") : self.parent_path()) /
                             "orvanta-tarsel-remove";
  }
  if (auto file = services->storage() ? services->storage()->fileURL() : std::nullopt)
    removal.dataFolder = file->parent_path();
  removal.unregisterDevice = [services] {
    if (services->rest())
      services->rest()->unregisterDevice();
  };
  removal.disableUnit = [services] {
    if (services->launchService())
      services->launchService()->disableUnit();
  };
  return removal;
}

// The status item, its menu and the windows it opens, on the application's own view models. They live until
// the process ends: their actions reach one another by address.
struct AgentWindows {
  std::unique_ptr<tarsel::TarselViewModel> viewModel;
  std::unique_ptr<tarsel::PermissionsViewModel> permissions;
  std::unique_ptr<QQmlEngine> engine;
  std::shared_ptr<orvanta::AppUpdater> updater;
  std::unique_ptr<tarsel::ConfigureWindow> configureWindow;
  std::unique_ptr<tarsel::NoticeWindow> notice;
  std::shared_ptr<tarsel::TarselUninstaller> uninstaller;
  std::unique_ptr<tarsel::UninstallWindows> uninstallWindows;
  std::unique_ptr<tarsel::TarselStatusItem> statusItem;
  std::unique_ptr<tarsel::ConfigureRequests> configureRequests;
};

// The menu's actions on the windows.
tarsel::TarselStatusItem::Actions menuActions(AgentWindows& windows,
                                              const std::shared_ptr<tarsel::TheServices>& services,
                                              orvanta::ApplicationLogger& logger) {
  tarsel::TarselStatusItem::Actions actions;
  auto& configureWindow = *windows.configureWindow;
  actions[tarsel::TarselMenuAction::configure] = [&configureWindow] { configureWindow.open(); };
  actions[tarsel::TarselMenuAction::fileTransfer] = [services] {
    if (auto ipc = services->interprocessCommunication())
      ipc->post(orvanta::InterProcessMessageName::showFileTransferWindowRequest, {});
  };
  actions[tarsel::TarselMenuAction::checkForUpdates] = [updater = windows.updater, &logger,
                                                        &notice = *windows.notice] {
    if (updater) {
      updater->checkForUpdates();
      return;
    }
    // The person asked: the answer reaches them, not only the log.
    logger.warning("AppUpdater", "Check for Updates: no update feed is configured");
    notice.show(orvanta::localized("CheckForUpdatesTitle"), orvanta::localized("UpdatesNotConfigured"));
  };
  actions[tarsel::TarselMenuAction::uninstall] = [&uninstallWindows = *windows.uninstallWindows] {
    uninstallWindows.showConfirmation();
  };
  // Quitting ends the agent only, never the support client.
  actions[tarsel::TarselMenuAction::quit] = [] { QApplication::quit(); };
  return actions;
}

// Later starts from the desktop's menu entry reach this copy.
void listenForConfigureRequests(AgentWindows& windows,
                                const SingleInstance& instance,
                                orvanta::ApplicationLogger& logger) {
  if (!instance.folder || !instance.lock->held())
    return;
  std::string listenError;
  windows.configureRequests = std::make_unique<tarsel::ConfigureRequests>(
      *instance.folder,
      [&configureWindow = *windows.configureWindow] {
        // Asked from the desktop's menu: an open window comes forward, where the person looks.
        if (auto* open = configureWindow.window()) {
          open->raise();
          open->requestActivate();
        } else {
          configureWindow.open();
        }
      },
      &listenError);
  if (!windows.configureRequests->listening())
    logger.warning(kComponent, "The desktop's menu entry cannot reach this copy: " + listenError);
}

std::unique_ptr<AgentWindows> openWindows(const std::shared_ptr<tarsel::TheServices>& services,
                                          const DesktopAbilities& desktop,
                                          const Keyrings& keyrings,
                                          const tarsel::Logging& logging,
                                          tarsel::UpdaterGroupId& updaterGroupId,
                                          const SingleInstance& instance,
                                          bool configureAsked,
                                          orvanta::ApplicationLogger& logger) {
  auto windows = std::make_unique<AgentWindows>();
  windows->viewModel = std::make_unique<tarsel::TarselViewModel>(services);
  windows->permissions = std::make_unique<tarsel::PermissionsViewModel>(
      true, tarsel::PermissionsViewModel::Checks{
                [capture = desktop.capture] { return capture && capture->granted(); },
                [inputInjection = desktop.inputInjection] { return inputInjection; }});
  windows->engine = std::make_unique<QQmlEngine>();
  auto& engine = *windows->engine;
  orvanta::setUpFoundationEngine(engine);
  // The updater, with the agent's own feed and signing key; without both the agent runs without updates.
  windows->updater = tarsel::startAgentUpdater(tarsel::agentUpdaterEnvironment());
  updaterGroupId.attach(windows->updater);
  setPaneEnvironment(services, windows->updater, desktop, logging, keyrings);
  windows->configureWindow = std::make_unique<tarsel::ConfigureWindow>(
      engine, [services] { return std::make_unique<tarsel::TarselViewModel>(services); },
      [updater = windows->updater] {
        if (updater)
          if (auto object = updater->updaterObject())
            tarsel::backgroundCheckOnClose(*object, updater->isUserInitiatedCheck);
      });
  auto& configureWindow = *windows->configureWindow;
  // Answers of the menu that have no window of their own, above the configure window while it is open.
  windows->notice =
      std::make_unique<tarsel::NoticeWindow>(engine, [&configureWindow] { return configureWindow.window(); });
  // The confirmation and the result alerts; the removal runs once the confirmation has gone.
  auto removal = uninstallSteps(services);
  windows->uninstallWindows = std::make_unique<tarsel::UninstallWindows>(
      engine, tarsel::UninstallWindows::Actions{[&uninstaller = windows->uninstaller] {
                                                  if (uninstaller)
                                                    uninstaller->uninstall();
                                                },
                                                [] { QApplication::quit(); },
                                                [&configureWindow] { return configureWindow.window(); }});
  auto& uninstallWindows = *windows->uninstallWindows;
  removal.showError = [&uninstallWindows](const std::string& message) {
    uninstallWindows.showError(message);
  };
  removal.showUninstalled = [&uninstallWindows] { uninstallWindows.showUninstalled(); };
  windows->uninstaller = std::make_shared<tarsel::TarselUninstaller>(std::move(removal));
  windows->statusItem = std::make_unique<tarsel::TarselStatusItem>(*windows->viewModel, *windows->permissions,
                                                                   menuActions(*windows, services, logger));
  if (tarsel::TarselStatusItem::trayAvailable()) {
    windows->statusItem->show();
    if (configureAsked)
      configureWindow.open();
  } else {
    logger.warning(kComponent, "No system tray to show the status item in; opening the configure window");
    configureWindow.open();
  }
  listenForConfigureRequests(*windows, instance, logger);
  return windows;
}

// The registry is never torn down: the process ends with its services running.
[[noreturn]] void endProcess(int status) {
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  const auto& arguments = orvanta::CommandLineArguments::shared();
  // "OrvantaTarsel configure" (the desktop's menu entry) opens the configure window, in the running copy when
  // there is one.
  const bool configureAsked = arguments.hasArgument("configure");
  const auto instance = takeSingleInstance(arguments, configureAsked);
  if (!instance)
    return 0;

  QApplication application(argc, argv);
  setUpApplication(application);
  QObject* mainContext = &application;
  auto& logger = orvanta::Logging::shared().logger();
  const DesktopAbilities desktop = probeDesktop();
  const Keyrings keyrings = connectKeyrings(logger);

  auto updaterGroupId =
      tarsel::UpdaterGroupId::create(orvanta::qtMainExecutor(), orvanta::Scheduler::system());
  auto environment =
      makeEnvironment(mainContext, *instance, configureAsked, desktop, keyrings, updaterGroupId, logger);
  const Buses buses = openBuses(logger);
  addWakeAndSupportSession(environment, buses, arguments);
  auto awakeManager = environment.awakeManager;
  tarsel::TheServices::installSharedFactories(tarsel::TheServices::defaultFactories(std::move(environment)));

  // Building the registry starts the agent loop and the toast loop.
  const auto& services = tarsel::TheServices::shared();
  auto& logging = setUpServiceLogging(services, arguments);
  // The loop has installed its sleep, wake and lock callbacks; now the bus notes may arrive.
  awakeManager->startObserving(buses.system, buses.session);
  auto dispatch = services->controller() ? services->controller()->eventDispatch() : nullptr;
  auto eventSources = std::make_shared<tarsel::EventSources>(dispatch);
  startCrashReports(services);
  handOverToUserUnit(services);
  // Launch complete: the command line's prompt policy, when it names one exactly, goes to the agent loop.
  if (auto policy = tarsel::commandLinePolicy(arguments); policy && dispatch)
    dispatch->sendAsync(
        tarsel::TarselClientExternalEvent{tarsel::TarselClientExternalEvent::PolicyOverride{*policy}});

  auto windows =
      openWindows(services, desktop, keyrings, logging, *updaterGroupId, *instance, configureAsked, logger);

  const int status = application.exec();
  (void)eventSources;
  (void)windows;
  endProcess(status);
}
