// The support client.
//
//   Orvanta [code=<session code>] [hideUI=true] [consoleLogsLevel=<level>] [fileLogsLevel=<level>] [<link>]
//   Orvanta getAllowedOrgIDs | setAllowedOrgIDs=<list> | autoupgrade[=<mode>]
//
// The second form prints its answer and ends without any window. SIGTERM and SIGINT end the client through
// its orderly termination (services disposed, logger flushed) with status 0.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/backend/organization_allow_list.h"
#include "client/control/app/app_delegate.h"
#include "client/control/app/application_lifecycle_delegate.h"
#include "client/control/app/core_services.h"
#include "client/control/app/plain_main_window.h"
#include "client/control/app/process_launch_time.h"
#include "client/control/app/termination_signals.h"
#include "client/control/application/application_termination.h"
#include "client/control/application/execution_status.h"
#include "client/control/config/command_line_arguments.h"
#include "client/control/event_sources.h"
#include "client/control/network/network_monitor.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/screens/screenshots.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/system/app_utils.h"
#include "client/framework/system/build_info.h"
#include "client/framework/system/system_utilities.h"
#include "client/framework/system/tarsel_utils.h"
#include "client/logging/applogger/system_log.h"
#include "client/logging/logging.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/update/auto_upgrade_command_line.h"
#include "platform/net/network_thread.h"

namespace {

using namespace orvanta;

constexpr std::string_view kComponent = "AppDelegate";

// The interface layer applies the brand an earlier run cached; until it does, the default theme shows.
void applyCachedBranding() {
  Logging::shared().logger().debug(kComponent, "Branding: the default theme is used");
}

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

}  // namespace

int main(int argc, char** argv) {
  ProcessLaunchTime::record();
  if (PKGOrganizationIDStore::handleCommandLine()) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  const auto& arguments = CommandLineArguments::shared();
  if (arguments.hasArgument("autoupgrade")) {
    if (const auto status = handleAutoUpgradeCommandLine()) {
      std::fflush(stdout);
      std::_Exit(*status);
    }
  }
  applyCachedBranding();
  const bool headless = arguments.hideUI();

  TerminationSignals::install();
  QGuiApplication application(argc, argv);
  // Whether the last closed window ends the client is the delegate's decision.
  application.setQuitOnLastWindowClosed(false);
  platform::net::NetworkThread::shared();
  installCoreServices();
  const auto& registry = TheServices::shared();
  auto& mainQueue = QtMainQueue::shared();
  const bool usedInTarsel = TarselUtils::isUsedInTarsel();

  std::weak_ptr<AppDelegate> weakDelegate;
  // Every way out (quit rule, Quit command, signals) leaves the event loop; the teardown follows it. The loop
  // is left without asking the windows: their close rule must not hold a termination back.
  auto quit = [] { QCoreApplication::exit(0); };

  // A termination asked by the quit rule or by a loop (from any thread) obeys the same rule as the Quit
  // command's; it runs on the main queue, after the step that asked has finished.
  auto requestTermination = [&mainQueue, &weakDelegate] {
    mainQueue.post([&weakDelegate] {
      auto delegate = weakDelegate.lock();
      if (!delegate || delegate->applicationShouldTerminate())
        QCoreApplication::exit(0);
    });
  };

  ApplicationLifecycleDelegate::Dependencies lifecycle;
  lifecycle.services = registry;
  lifecycle.usedInTarsel = usedInTarsel;
  lifecycle.mainQueue = &mainQueue;
  lifecycle.networkConnected = [] {
    return NetworkMonitor::shared().networkState() == NetworkConnectionState::connected;
  };
  lifecycle.whenNetworkConnected = [](std::function<void()> callback) {
    NetworkMonitor::shared().setNetworkConnectedCallback(std::move(callback));
  };
  lifecycle.terminate = requestTermination;
  lifecycle.setAccessoryPolicy = [](bool accessory) {
    Logging::shared().logger().debug(
        kComponent, accessory ? "Runs without a task-bar entry" : "Runs as a regular application");
  };

  std::unique_ptr<PlainMainWindow> mainWindow;
  AppDelegate::Dependencies dependencies;
  dependencies.services = registry;
  dependencies.disposeServices = [registry] { registry->dispose(); };
  dependencies.lifecycle = ApplicationLifecycleDelegate::create(std::move(lifecycle));
  dependencies.mainQueue = &mainQueue;
  dependencies.launchTime = ProcessLaunchTime::value();
  dependencies.processStartDate = []() -> std::optional<ApplicationModel::Date> {
    auto started = OVUtil::processStartDate();
    if (!started)
      return std::nullopt;
    return ApplicationModel::Date(started->time_since_epoch());
  };
  dependencies.makeEventSources = [](const std::shared_ptr<Services>& services) {
    auto controllers = services ? services->controller() : nullptr;
    return std::make_shared<EventSources>(controllers ? controllers->eventDispatch() : nullptr);
  };
  dependencies.terminateOtherInstances = [] { return AppUtils::terminateOtherInstances(); };
  if (!headless) {
    dependencies.setUpMainWindow = [&mainWindow, &weakDelegate] {
      if (!mainWindow) {
        mainWindow = std::make_unique<PlainMainWindow>(OVTheme::shared().appName(), [&weakDelegate] {
          auto delegate = weakDelegate.lock();
          return !delegate || delegate->mainWindowShouldClose();
        });
        mainWindow->show();
        // The login window's copy runs before anyone is logged in: it must show on top at once.
        if (CommandLineArguments::shared().runLocationKind() == RunLocationKind::installedRootRun)
          mainWindow->raise();
      }
      return true;
    };
  }
  dependencies.bringToFront = [&mainWindow] {
    if (mainWindow) {
      mainWindow->raise();
      mainWindow->requestActivate();
    }
  };
  dependencies.usedInTarsel = usedInTarsel;
  dependencies.sampleCpuUsage = [] { (void)SystemUtilities::cpuUsage(); };
  dependencies.terminate = quit;
  auto executionStatus = std::make_shared<ExecutionStatus>(registry);
  dependencies.startExecutionStatus = [executionStatus] { executionStatus->start(); };
  dependencies.stopExecutionStatus = [executionStatus] { executionStatus->stop(); };
  dependencies.systemLog = [](const std::string& line) {
    if (auto log = SystemLog::platform())
      if (auto handle = log->handle(BuildInfo::main().bundleIdentifier, std::string(kComponent)))
        handle->write(SystemLogType::info, line);
  };
  auto delegate = AppDelegate::create(std::move(dependencies));
  weakDelegate = delegate;

  ApplicationTermination::setHandler(requestTermination);
  TerminationSignals::watch(&application, [](int) {
    // A signal always ends the client, also during a session, through the orderly sequence.
    QCoreApplication::exit(0);
  });
  QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, [&weakDelegate] {
    if (auto delegate = weakDelegate.lock();
        delegate && delegate->applicationShouldTerminateAfterLastWindowClosed())
      QCoreApplication::exit(0);
  });

  forwardLinkArguments(arguments, *delegate);
  mainQueue.post([delegate] { delegate->applicationDidFinishLaunching(); });
  application.exec();

  ApplicationTermination::setHandler({});
  delegate->applicationWillTerminate();
  mainWindow.reset();
  std::fflush(stdout);
  // The registry's threads are never joined by static destructors: the process ends here.
  std::_Exit(0);
}
