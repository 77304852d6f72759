// The support client.
//
//   Orvanta [code=<session code>] [hideUI=true] [consoleLogsLevel=<level>] [fileLogsLevel=<level>] [<link>]
//   Orvanta getAllowedOrgIDs | setAllowedOrgIDs=<list> | autoupgrade[=<mode>]
//
// The second form prints its answer and ends without any window. SIGTERM, SIGINT and SIGHUP end the client
// through its orderly termination (services disposed, logger flushed) with status 0. Every way out names its
// reason in the log.
#include <QGuiApplication>
#include <QWindow>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/app/app_delegate.h"
#include "client/app/application_lifecycle_delegate.h"
#include "client/app/client_updater.h"
#include "client/app/configuration_problem.h"
#include "client/app/core_services.h"
#include "client/app/ending_reasons.h"
#include "client/app/plain_main_window.h"
#include "client/app/process_launch_time.h"
#include "client/app/program_composition.h"
#include "client/app/termination_signals.h"
#include "client/backend/organization_allow_list.h"
#include "client/collaboration/whiteboard_controller.h"
#include "client/config/command_line_arguments.h"
#include "client/config/fatal_stop.h"
#include "client/config/main_config.h"
#include "client/control/application/application_termination.h"
#include "client/control/application/execution_status.h"
#include "client/control/application/switch_to_file_transfer_tab.h"
#include "client/control/deeplink/deep_link_forwarding.h"
#include "client/control/event_sources.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/registry/view_model_registry.h"
#include "client/framework/screens/screenshots.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/system/app_utils.h"
#include "client/framework/system/build_info.h"
#include "client/framework/system/system_utilities.h"
#include "client/framework/system/tarsel_utils.h"
#include "client/framework/text/localized.h"
#include "client/logging/applogger/system_log.h"
#include "client/logging/logging.h"
#include "client/media/remote_control/qt/privacy_curtain_app.h"
#include "client/network/network_monitor.h"
#include "client/ui/collaboration/qt/chat/chat_environment.h"
#include "client/ui/collaboration/qt/chat/qt_chat_application_shell.h"
#include "client/ui/collaboration/qt/whiteboard_overlay_manager.h"
#include "client/ui/dialogs/desktop_notification_center.h"
#include "client/ui/dialogs/the_accessibility_service.h"
#include "client/ui/foundation/branding_cache.h"
#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/product_icon.h"
#include "client/ui/session/qt/default_notification_center.h"
#include "client/ui/shell/application_shape.h"
#include "client/ui/shell/qt/application_shell.h"
#include "client/ui/shell/qt/display_check.h"
#include "client/ui/statusbar/qt/screen_border_frame_manager.h"
#include "client/update/app_updater.h"
#include "client/update/auto_upgrade_command_line.h"
#include "client/update/qt/update_window_qt.h"
#include "platform/ipc/shared_session_bus.h"
#include "platform/net/network_thread.h"

namespace {

using namespace orvanta;

constexpr std::string_view kComponent = "AppDelegate";

// Links handed over on the command line, as the desktop's scheme handler starts the client.
void forwardLinkArguments(const CommandLineArguments& arguments, AppDelegate& delegate) {
  for (std::size_t i = 1; i < arguments.arguments().size(); ++i) {
    const auto& argument = arguments.arguments()[i];
    if (argument.rfind(PKGInitialSessionCodeProvider::kDeeplinkScheme, 0) == 0 &&
        argument.size() > PKGInitialSessionCodeProvider::kDeeplinkScheme.size() &&
        argument[PKGInitialSessionCodeProvider::kDeeplinkScheme.size()] == ':')
      delegate.handleOpenURL(argument);
  }
}

// Runs that only answer on the command line end here, before any window: the organisation allow-list and
// the automatic-upgrade setting.
void answerCommandLineQueries(const CommandLineArguments& arguments) {
  if (PKGOrganizationIDStore::handleCommandLine()) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  if (arguments.hasArgument("autoupgrade")) {
    if (const auto status = handleAutoUpgradeCommandLine()) {
      std::fflush(stdout);
      std::_Exit(*status);
    }
  }
}

// A copy started with a link alone hands it to the running copy of our user and ends; with no running copy
// it starts with the link itself.
void handOverToRunningCopy(const CommandLineArguments& arguments) {
  if (auto link = onlyDeepLinkArgument(arguments.arguments())) {
    if (auto bus = platform::ipc::sharedSessionBus();
        bus && forwardDeepLink(*bus, *link, ::getuid()) == DeepLinkForwardResult::forwarded) {
      std::fflush(stdout);
      std::_Exit(0);
    }
  }
}

// The client's windows, capture and input are X11's: on a Wayland session the toolkit would otherwise
// choose its Wayland platform, whose windows the X server (and so the rest of the client) cannot see.
// Without a display the toolkit would end the process with advice of its own; say what is missing instead.
void requireDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (const auto problem = displayProblem()) {
    auto& logger = Logging::shared().logger();
    logger.fatal(kComponent, *problem);
    logger.flush();
    logger.waitForDeliveries();
    std::fprintf(stderr, "Orvanta: %s\n", problem->c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
}

void setUpApplication(QGuiApplication& application) {
  // Whether the last closed window ends the client is the delegate's decision.
  application.setQuitOnLastWindowClosed(false);
  QGuiApplication::setWindowIcon(productIcon());
  // The views' texts; the configuration's window below already shows some.
  QCoreApplication::installTranslator(KeyTranslator::makeLocalized(&application));
}

// Without its back end's addresses the client can do nothing: say so before any other window opens, with
// the files that were looked at, and end once the person has read it. A hidden run has no one to read it.
void requireConfiguration(QGuiApplication& application, bool headless) {
  if (const auto missing = MainConfig::shared().missingRequiredKey()) {
    const auto problem = describeConfigurationProblem(*missing, ClientConfiguration::sharedReadings(),
                                                      installedConfigurationExample(), localized);
    if (!headless) {
      Logging::shared().logger().error(kComponent, "Cannot start, shown in a window: " + problem.message);
      showConfigurationProblem(application, problem);
    }
    stopWithFatalError(kComponent,
                       "Missing or empty configuration key '" + *missing + "'. Application cannot continue.");
  }
}

// The process-wide parts and the registry of the program's services; the views QML makes use that registry.
const std::shared_ptr<TheServices>& startServices() {
  // The first window already shows the brand of the last branded session.
  applyCachedBranding(BrandingCache::shared(), OVTheme::shared());
  platform::net::NetworkThread::shared();
  configureProcessWideParts();
  installCoreServices();
  const auto& registry = TheServices::shared();
  view_model_registry::install(registry->services());
  return registry;
}

// What the client's windows and its delegates share for the run. Their callbacks reach it by address, so it
// stays where it is made until the process ends.
struct ClientRun {
  ClientRun(std::shared_ptr<TheServices> registry, bool headless)
      : registry(std::move(registry)), headless(headless), usedInTarsel(TarselUtils::isUsedInTarsel()) {}

  const std::shared_ptr<TheServices> registry;
  QtMainQueue& mainQueue = QtMainQueue::shared();
  const bool headless;
  const bool usedInTarsel;
  std::weak_ptr<AppDelegate> weakDelegate;
  std::weak_ptr<ApplicationLifecycleDelegate> weakLifecycle;
  std::unique_ptr<DesktopNotificationCenter> chatNotifications;
  std::unique_ptr<ApplicationShell> shell;
  std::unique_ptr<PlainMainWindow> mainWindow;
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<PrivacyCurtainAttachment> privacyCurtain;
  // Headless: the red frame around the shared display follows the streaming model by itself.
  std::unique_ptr<ScreenBorderFrameManager> screenBorder;
};

// Every way out (quit rule, Quit command, signals) leaves the event loop; the teardown follows it. The loop
// is left without asking the windows: their close rule must not hold a termination back.
void quit() {
  EndingReasons::leaveEventLoop("the Quit command");
}

// The chat panes, made later from QML, notify through the desktop's notification server.
void setUpChat(ClientRun& run) {
  run.chatNotifications = std::make_unique<DesktopNotificationCenter>(platform::ipc::sharedSessionBus(),
                                                                      TheAccessibilityService::kProductName);
  ChatEnvironment::install({
      .services = run.registry->services(),
      .shell = &QtChatApplicationShell::shared(),
      .notifications = run.chatNotifications.get(),
      .mainQueue = &run.mainQueue,
  });
}

// Application shape: the commands (About, the manual update check, Quit) and the About window. It outlives
// the main window, whose content uses its engine.
void makeShell(ClientRun& run) {
  run.shell = std::make_unique<ApplicationShell>(ApplicationShell::Options{
      .shape = run.headless ? AppShape::headless : AppShape::windowed,
      .usedInTarsel = run.usedInTarsel,
      .quit =
          [&weakDelegate = run.weakDelegate] {
            if (auto delegate = weakDelegate.lock())
              delegate->requestQuit();
          },
      .checkForUpdates =
          [&weakLifecycle = run.weakLifecycle] {
            auto lifecycle = weakLifecycle.lock();
            if (auto updater = lifecycle ? lifecycle->clientUpdater() : nullptr;
                updater && updater->started())
              updater->updater().checkForUpdates();
            else
              Logging::shared().logger().info(kComponent,
                                              "Manual update check: updates are off for this run");
          },
      .services = run.registry,
      .mainQueue = &run.mainQueue,
      .mainWindowShouldClose =
          [&weakDelegate = run.weakDelegate] {
            auto delegate = weakDelegate.lock();
            return !delegate || delegate->mainWindowShouldClose();
          },
      // Other copies read it: a user's start of the client leaves a copy the agent hid, with its unattended
      // session, alone, however often the agent hides and shows it.
      .activationPolicyChanged = [](bool accessory) { AppUtils::publishActivationPolicy(accessory); },
  });
}

std::shared_ptr<ApplicationLifecycleDelegate> makeLifecycleDelegate(ClientRun& run) {
  ApplicationLifecycleDelegate::Dependencies lifecycle;
  lifecycle.services = run.registry;
  lifecycle.usedInTarsel = run.usedInTarsel;
  lifecycle.mainQueue = &run.mainQueue;
  lifecycle.networkConnected = [] {
    return NetworkMonitor::shared().networkState() == NetworkConnectionState::connected;
  };
  lifecycle.whenNetworkConnected = [](std::function<void()> callback) {
    NetworkMonitor::shared().setNetworkConnectedCallback(std::move(callback));
  };
  lifecycle.terminate = [] { ApplicationTermination::request("the run has nothing to do"); };
  if (!run.usedInTarsel)
    lifecycle.appUpdater = AppUpdater::shared().shared_from_this();
  // Hidden rather than closed: the window's close rule would end the client before the update installs.
  lifecycle.closeMainWindow = [&mainWindow = run.mainWindow] {
    if (mainWindow)
      mainWindow->hide();
  };
  // The agent's copy shows, hides and moves the client off the task bar through the shell's windows.
  auto& shell = run.shell;
  lifecycle.setAccessoryPolicy = [&shell](bool accessory) { shell->setAccessoryPolicy(accessory); };
  lifecycle.showAsRegularApp = [&shell] { shell->showAsRegularApp(); };
  lifecycle.showFileTransferWindow = [&shell] { shell->openFileTransferWindow(); };
  auto lifecycleDelegate = ApplicationLifecycleDelegate::create(std::move(lifecycle));
  run.weakLifecycle = lifecycleDelegate;
  return lifecycleDelegate;
}

// The main window, made when the delegate first asks for it.
std::function<bool()> mainWindowSetUp(ClientRun& run) {
  return [&mainWindow = run.mainWindow, &weakDelegate = run.weakDelegate, &shell = run.shell] {
    if (!mainWindow) {
      mainWindow = std::make_unique<PlainMainWindow>(OVTheme::shared().appName(), [&weakDelegate] {
        auto delegate = weakDelegate.lock();
        return !delegate || delegate->mainWindowShouldClose();
      });
      shell->attachMainWindow(*mainWindow);
      // The window is found by the application's name: its title follows the brand.
      QObject::connect(&OVTheme::shared(), &OVTheme::appNameChanged, mainWindow.get(),
                       [window = mainWindow.get()] { window->setTitle(OVTheme::shared().appName()); });
      mainWindow->show();
      // The login window's copy runs before anyone is logged in: it must show on top at once.
      if (CommandLineArguments::shared().runLocationKind() == RunLocationKind::installedRootRun)
        mainWindow->raise();
    }
    return true;
  };
}

void makeAppDelegate(ClientRun& run) {
  AppDelegate::Dependencies dependencies;
  dependencies.services = run.registry;
  dependencies.disposeServices = [registry = run.registry] { registry->dispose(); };
  dependencies.lifecycle = makeLifecycleDelegate(run);
  dependencies.mainQueue = &run.mainQueue;
  dependencies.launchTime = ProcessLaunchTime::value();
  dependencies.processStartDate = []() -> std::optional<ApplicationModel::Date> {
    auto started = OVUtil::processStartDate();
    if (!started)
      return std::nullopt;
    return ApplicationModel::Date(started->time_since_epoch());
  };
  dependencies.makeEventSources = makeProgramEventSources;
  dependencies.terminateOtherInstances = [] { return AppUtils::terminateOtherInstances(); };
  if (!run.headless)
    dependencies.setUpMainWindow = mainWindowSetUp(run);
  dependencies.bringToFront = [&mainWindow = run.mainWindow] {
    if (mainWindow) {
      mainWindow->raise();
      mainWindow->requestActivate();
    }
  };
  // The main window is the one titled with the application's name, in either shape (the headless shape's
  // manual main window too); it is the one closing.
  dependencies.closeOtherWindows = [] {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->isVisible() && window->title() != OVTheme::shared().appName())
        window->close();
    }
  };
  dependencies.usedInTarsel = run.usedInTarsel;
  dependencies.sampleCpuUsage = [] { (void)SystemUtilities::cpuUsage(); };
  dependencies.terminate = quit;
  auto executionStatus = std::make_shared<ExecutionStatus>(run.registry);
  dependencies.startExecutionStatus = [executionStatus] { executionStatus->start(); };
  dependencies.stopExecutionStatus = [executionStatus] { executionStatus->stop(); };
  dependencies.systemLog = [](const std::string& line) {
    if (auto log = SystemLog::platform())
      if (auto handle = log->handle(BuildInfo::main().bundleIdentifier, std::string(kComponent)))
        handle->write(SystemLogType::info, line);
  };
  run.delegate = AppDelegate::create(std::move(dependencies));
  run.weakDelegate = run.delegate;
}

// A termination asked by the quit rule or by a loop (from any thread) obeys the same rule as the Quit
// command's; it runs on the main queue, after the step that asked has finished (and has logged why). A
// signal always ends the client, also during a session, through the orderly sequence.
void routeTerminations(QGuiApplication& application, ClientRun& run) {
  ApplicationTermination::setHandler([&mainQueue = run.mainQueue, &weakDelegate = run.weakDelegate] {
    mainQueue.post([&weakDelegate] {
      auto delegate = weakDelegate.lock();
      if (!delegate || delegate->applicationShouldTerminate())
        EndingReasons::leaveEventLoop("termination requested");
      else
        Logging::shared().logger().info(kComponent, "Termination requested, held back for the update");
    });
  });
  TerminationSignals::watch(&application, [](int number) {
    EndingReasons::leaveEventLoop(EndingReasons::signalName(number) + " received");
  });
  QObject::connect(
      &application, &QGuiApplication::lastWindowClosed, &application, [&weakDelegate = run.weakDelegate] {
        if (auto delegate = weakDelegate.lock();
            delegate && delegate->applicationShouldTerminateAfterLastWindowClosed())
          EndingReasons::leaveEventLoop("the last window was closed while the interface is shown");
      });
}

// Application shape, before any window of its own: curtain, border, whiteboard overlay, main window size,
// manual main window.
void shapeApplication(ClientRun& run) {
  ApplicationShape::create(
      run.shell->shape(),
      ShapeSetUp{
          .setUpPrivacyCurtain = [&run] { run.privacyCurtain = attachPrivacyCurtain(run.registry); },
          .startScreenBorder =
              [&run] {
                run.screenBorder = std::make_unique<ScreenBorderFrameManager>();
                run.screenBorder->startObserving(run.registry);
              },
          .setUpWhiteboardOverlay =
              [&run] {
                static const DefaultAnnotationPalette palette;
                auto controllers = run.registry ? run.registry->controller() : nullptr;
                if (auto whiteboard = std::dynamic_pointer_cast<WhiteboardController>(
                        controllers ? controllers->controller(ControllerKind::whiteboard) : nullptr))
                  whiteboard->setOverlayManager(std::make_shared<WhiteboardOverlayManager>(palette));
              },
          .mainWindowExists = [&run] { return run.mainWindow != nullptr; },
          // Qt places a window by its top-left corner: a resize keeps the top edge.
          .sizeMainWindow = [&run](double width,
                                   double height) { run.mainWindow->resize(int(width), int(height)); },
          // Headless: the main window is built by hand whenever the interface is shown.
          .usesManualMainWindow = [headless = run.headless] { return headless; },
          .startManualMainWindow =
              [&run] {
                run.shell->startManualMainWindow([&weakDelegate = run.weakDelegate] {
                  auto delegate = weakDelegate.lock();
                  return !delegate || delegate->mainWindowShouldClose();
                });
              },
          .usedInTarsel = run.usedInTarsel,
      });
}

// After the event loop: the delegate's last steps, then the windows; the registry's threads are never joined
// by static destructors: the process ends here.
[[noreturn]] void tearDown(ClientRun& run) {
  ApplicationTermination::setHandler({});
  run.delegate->applicationWillTerminate();
  run.mainWindow.reset();
  run.privacyCurtain.reset();
  run.screenBorder.reset();
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  ProcessLaunchTime::record();
  const auto& arguments = CommandLineArguments::shared();
  answerCommandLineQueries(arguments);
  handOverToRunningCopy(arguments);
  // Before anything else is logged: start-up lines are uploaded too, once the registry exists.
  attachProgramLogOutputs();
  const bool headless = arguments.hideUI();
  requireDisplay();
  EndingReasons::install();
  TerminationSignals::install();
  QGuiApplication application(argc, argv);
  setUpApplication(application);
  requireConfiguration(application, headless);

  auto run = std::make_unique<ClientRun>(startServices(), headless);
  setUpChat(*run);
  // The updater runs on this thread and shows its screens in the Qt update window; it starts (outside the
  // agent) only when the configuration names a feed and a key.
  configureQtUpdater();
  makeShell(*run);
  makeAppDelegate(*run);
  routeTerminations(application, *run);
  shapeApplication(*run);

  forwardLinkArguments(arguments, *run->delegate);
  // The agent's request to show file transfer, while the window is visible, reaches the session window's
  // navigation as the in-app notice of the same name.
  auto switchToFileTransfer = SwitchToFileTransferTab::publisher().sink([](const SwitchToFileTransferTab&) {
    DefaultNotificationCenter::shared().post(SwitchToFileTransferTab::kName);
  });
  // A chat message brought the window forward: the navigation shows the chat's pane.
  QObject::connect(&QtChatApplicationShell::shared(), &QtChatApplicationShell::switchToChatTab, &application,
                   [] { DefaultNotificationCenter::shared().post(QStringLiteral("SwitchToChatTab")); });
  // Links later copies hand over reach the delegate on the main queue, as opened links do.
  auto deepLinks = DeepLinkReceiver::start({
      .bus = platform::ipc::sharedSessionBus(),
      .handler =
          [weak = std::weak_ptr<AppDelegate>(run->delegate)](const std::string& url) {
            if (auto held = weak.lock())
              held->handleOpenURL(url);
          },
      .executor = mainThreadExecutor(),
      .ownUser = ::getuid(),
  });
  run->mainQueue.post([delegate = run->delegate] { delegate->applicationDidFinishLaunching(); });
  application.exec();
  if (!EndingReasons::eventLoopLeftOnRequest())
    Logging::shared().logger().warning(kComponent, "The event loop ended without a request of this program");
  tearDown(*run);
}
