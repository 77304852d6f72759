#include "client/app/app_delegate.h"

#include <cmath>
#include <utility>

#include "base/main_queue.h"
#include "client/app/application_lifecycle_delegate.h"
#include "client/config/command_line_arguments.h"
#include "client/control/event_sources.h"
#include "client/control/events/application_events.h"
#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/framework/models/metrics_external_event.h"
#include "client/framework/models/session_model.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/services.h"
#include "client/logging/applogger/logger_verbosity.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

std::shared_ptr<EventDispatchService> dispatchOf(const std::shared_ptr<Services>& services) {
  auto controllers = services ? services->controller() : nullptr;
  return controllers ? controllers->eventDispatch() : nullptr;
}

bool isConnected(const std::shared_ptr<Services>& services) {
  auto dataModel = services ? services->dataModel() : nullptr;
  auto client = dataModel ? dataModel->model<ClientModel>() : std::nullopt;
  return client && client->state.kind() == ClientModel::ClientState::Kind::connected;
}

std::optional<ApplicationModel::UIState> uiState(const std::shared_ptr<Services>& services) {
  auto dataModel = services ? services->dataModel() : nullptr;
  auto application = dataModel ? dataModel->applicationModel() : std::nullopt;
  if (!application)
    return std::nullopt;
  return application->uiState;
}

bool onlyFileTransfer(const std::shared_ptr<Services>& services) {
  auto dataModel = services ? services->dataModel() : nullptr;
  auto session = dataModel ? dataModel->sessionModel() : std::nullopt;
  return session && session->windowViewMode == SessionWindowViewMode::onlyFileTrasfer;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::create(Dependencies dependencies) {
  return std::make_shared<AppDelegate>(std::move(dependencies));
}

AppDelegate::AppDelegate(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
  applyCommandLineLogVerbosity();
  services_ = dependencies_.services;
  if (dependencies_.makeEventSources)
    eventSources_ = dependencies_.makeEventSources(services_);
  if (auto dispatch = dispatchOf(services_))
    dispatch->sendAsync(
        ApplicationExternalEvent{ApplicationExternalEvent::SetAppStartTime{dependencies_.launchTime}});
}

const CommandLineArguments& AppDelegate::arguments() const {
  return dependencies_.arguments ? *dependencies_.arguments : CommandLineArguments::shared();
}

Logging& AppDelegate::logging() const {
  return dependencies_.logging ? *dependencies_.logging : Logging::shared();
}

void AppDelegate::applyCommandLineLogVerbosity() {
  auto& log = logging();
  if (auto value = arguments().consoleLogsLevel();
      value && parseLogVerbosity(*value) && log.osOutputDelegate()) {
    log.logger().info(kComponent, "Overriding console logging verbosity from commandline: (" + *value + ")");
    log.overrideConsoleLogsLevel(*value);
  }
  if (auto value = arguments().fileLogsLevel();
      value && parseLogVerbosity(*value) && log.fileOutputDelegate()) {
    log.logger().info(kComponent, "Overriding file logging verbosity from commandline: (" + *value + ")");
    log.overrideFileLogsLevel(*value);
    log.fileOutputDelegate()->setCadence(LoggingCadence::immediate);
  }
}

void AppDelegate::applicationDidFinishLaunching() {
  if (dependencies_.lifecycle)
    dependencies_.lifecycle->startCrashReporting();
  setUpMainWindowAndStart();
  reportStartupMetric();
  if (dependencies_.sampleCpuUsage)
    dependencies_.sampleCpuUsage();
  // A start with a code to join (or after a login) comes to the front, unless nothing is to be shown.
  const auto& args = arguments();
  const auto code = args.value("code");
  const bool joins = args.boolValue("onBootLaunched").value_or(false) || (code && !code->empty());
  if (joins && !args.hideUI() && !dependencies_.usedInTarsel && dependencies_.bringToFront)
    dependencies_.bringToFront();
}

// From the moment the process started to the launch time the entry recorded.
void AppDelegate::reportStartupMetric() {
  if (!dependencies_.processStartDate)
    return;
  auto started = dependencies_.processStartDate();
  auto dispatch = dispatchOf(services_);
  if (!started || !dispatch)
    return;
  const double seconds = (dependencies_.launchTime - *started).count();
  const auto milliseconds = static_cast<std::int64_t>(std::trunc(seconds * 1000.0));
  dispatch->sendAsync(MetricsExternalEvent{
      MetricsExternalEvent::Report{MetricsType(MetricId::applicationStartup, MetricValue(milliseconds)),
                                   MetricsModel::UpdateOperator::storeOnce}});
}

void AppDelegate::scheduleRetry() {
  if (!dependencies_.mainQueue)
    return;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  dependencies_.mainQueue->postAfter(kRetryDelay, [weak] {
    if (auto self = weak.lock(); self && !self->terminated_)
      self->setUpMainWindowAndStart();
  });
}

void AppDelegate::setUpMainWindowAndStart() {
  if (dependencies_.setUpMainWindow && !dependencies_.setUpMainWindow()) {
    scheduleRetry();
    return;
  }
  const bool alone = !dependencies_.terminateOtherInstances || dependencies_.terminateOtherInstances();
  if (!alone) {
    // A copy that ignores the request must not keep this start waiting for ever.
    ++otherInstanceAttempts_;
    if ((otherInstanceAttempts_ - 1) * kRetryDelay < kOtherInstancesLimit) {
      scheduleRetry();
      return;
    }
    if (!gaveUpOnOtherInstances_) {
      gaveUpOnOtherInstances_ = true;
      logging().logger().error(kComponent, "Other instances did not quit within 10 s; starting anyway");
    }
  }
  if (dependencies_.lifecycle)
    dependencies_.lifecycle->start();
  sessionStarting_ = true;
  if (arguments().writeUserData() && dependencies_.startExecutionStatus)
    dependencies_.startExecutionStatus();
}

void AppDelegate::handleOpenURL(const std::string& url) {
  if (!dependencies_.lifecycle)
    return;
  dependencies_.lifecycle->sessionCodeProvider().handleDeeplink(url);
  auto dataModel = services_ ? services_->dataModel() : nullptr;
  auto session = dataModel ? dataModel->sessionModel() : std::nullopt;
  const bool sessionActive = session && session->state.kind() != SessionModel::SessionState::Kind::notStarted;
  if (sessionActive || sessionStarting_) {
    dependencies_.lifecycle->start();
    return;
  }
  logging().logger().info(
      kComponent,
      "Application launched with deep link url. appLifecycleDelegate.start() will be called "
      "in didFinishLaunching");
}

void AppDelegate::requestQuit() {
  if (uiState(services_) == ApplicationModel::UIState::visibile && isConnected(services_)) {
    logging().logger().info(kComponent,
                            "Cancel termination due to active session, requesting close session...");
    if (dependencies_.mainQueue) {
      std::weak_ptr<Services> services = services_;
      dependencies_.mainQueue->post([services] {
        if (auto dispatch = dispatchOf(services.lock()))
          dispatch->send(ClientUserEvent{ClientUserEvent::CloseWindow{}});
      });
    }
    return;
  }
  if (applicationShouldTerminate() && dependencies_.terminate)
    dependencies_.terminate();
}

bool AppDelegate::applicationShouldTerminate() {
  return !dependencies_.lifecycle || dependencies_.lifecycle->canTerminate();
}

void AppDelegate::applicationWillTerminate() {
  if (terminated_)
    return;
  terminated_ = true;
  auto& log = logging();
  log.logger().info(kComponent, "ApplicationWillTerminate() called");
  if (dependencies_.lifecycle)
    dependencies_.lifecycle->end();
  if (dependencies_.stopExecutionStatus)
    dependencies_.stopExecutionStatus();
  log.logger().info(kComponent, "Dispose services.");
  if (dependencies_.disposeServices)
    dependencies_.disposeServices();
  eventSources_.reset();
  services_.reset();
  log.logger().info(kComponent, "Flush and shutdown logger.");
  log.logger().flush();
  log.logger().shutdown();
  if (auto file = log.fileOutputDelegate())
    file->waitUntilWritten();
  if (dependencies_.systemLog)
    dependencies_.systemLog("ApplicationWillTerminate()...complete!");
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  if (uiState(services_) == ApplicationModel::UIState::hidden)
    return false;
  return !onlyFileTransfer(services_);
}

void AppDelegate::requestApplicationClose() {
  if (auto dispatch = dispatchOf(services_))
    dispatch->sendAsync(ApplicationUserEvent{ApplicationUserEvent::Close{}});
}

bool AppDelegate::mainWindowShouldClose() {
  auto dispatch = dispatchOf(services_);
  if (onlyFileTransfer(services_)) {
    if (auto ipc = services_ ? services_->interProcessCommunication() : nullptr)
      ipc->post(InterProcessMessageName::userClosedMainWindow, {});
    return false;
  }
  if (isConnected(services_)) {
    // The application loop asks the user before a connected session's window goes away.
    requestApplicationClose();
    return false;
  }
  if (dispatch)
    dispatch->sendAsync(ClientUserEvent{ClientUserEvent::Close{}});
  if (dependencies_.closeOtherWindows)
    dependencies_.closeOtherWindows();
  return true;
}

}  // namespace orvanta
