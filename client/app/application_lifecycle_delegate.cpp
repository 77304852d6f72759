#include "client/app/application_lifecycle_delegate.h"

#include <atomic>
#include <utility>

#include "base/main_queue.h"
#include "client/backend/backend_service.h"
#include "client/backend/organization_allow_list.h"
#include "client/app/client_updater.h"
#include "client/app/masked_code.h"
#include "client/control/application/app_controller.h"
#include "client/control/application/inter_process_communication.h"
#include "client/control/client/client_controller.h"
#include "client/config/command_line_arguments.h"
#include "client/control/events/application_events.h"
#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/control/events/session_events.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/control/reboot/reboot_os_utils.h"
#include "client/control/session/session_controller.h"
#include "client/framework/crypto/request_signature.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/services.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/storage/client_configuration.h"
#include "client/framework/storage/user_defaults.h"
#include "client/logging/crash/crash_report_utility.h"
#include "client/logging/logging.h"
#include "client/media/the_media_service.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/transport_services.h"
#include "client/update/app_updater.h"

namespace orvanta {

namespace {

void trace(const std::string& message) {
  Logging::shared().logger().trace(ApplicationLifecycleDelegate::kComponent, message);
}

// While the session loop holds it, the loop keeps the running session's code in "session.plist" from the
// start of a session to its end, so a start after a reboot can rejoin it.
class PKGSessionStartStopHandler final : public SessionStartStopHandler {};

}  // namespace

std::shared_ptr<ApplicationLifecycleDelegate> ApplicationLifecycleDelegate::create(
    Dependencies dependencies) {
  return std::make_shared<ApplicationLifecycleDelegate>(std::move(dependencies));
}

ApplicationLifecycleDelegate::ApplicationLifecycleDelegate(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      pkgSessionHandler_(std::make_shared<PKGSessionStartStopHandler>()) {
  if (!dependencies_.sessionCodeProvider) {
    PKGInitialSessionCodeProvider::Dependencies provider;
    provider.arguments = dependencies_.arguments;
    provider.defaults = dependencies_.defaults;
    dependencies_.sessionCodeProvider = std::make_shared<PKGInitialSessionCodeProvider>(std::move(provider));
  }
  if (!dependencies_.sessionExpirationHandler)
    dependencies_.sessionExpirationHandler = PKGSessionExpirationHandler::forRun(
        arguments().runLocationKind() == RunLocationKind::installedRootRun);
  if (!dependencies_.makeOrganizationIDValidator)
    dependencies_.makeOrganizationIDValidator = [] { return std::make_shared<PKGOrganizationIDValidator>(); };
  if (!dependencies_.usedInTarsel && dependencies_.appUpdater)
    clientUpdater_ = makeClientUpdater();
  // Only the copy inside the agent listens to the agent's messages.
  if (dependencies_.usedInTarsel && dependencies_.services) {
    interProcessCommunication_ = std::make_unique<InterProcessCommunication>(
        InterProcessCommunication::Options{.mainQueue = dependencies_.mainQueue,
                                           .showFileTransferWindow = dependencies_.showFileTransferWindow});
    interProcessCommunication_->registerHandlers(dependencies_.services);
  }
}

ApplicationLifecycleDelegate::~ApplicationLifecycleDelegate() = default;

const CommandLineArguments& ApplicationLifecycleDelegate::arguments() const {
  return dependencies_.arguments ? *dependencies_.arguments : CommandLineArguments::shared();
}

UserDefaults& ApplicationLifecycleDelegate::defaults() const {
  return dependencies_.defaults ? *dependencies_.defaults : UserDefaults::standard();
}

template <typename Event>
void ApplicationLifecycleDelegate::sendAsync(Event event) {
  auto controllers = dependencies_.services ? dependencies_.services->controller() : nullptr;
  if (auto dispatch = controllers ? controllers->eventDispatch() : nullptr)
    dispatch->sendAsync(std::move(event));
}

template <typename Event>
void ApplicationLifecycleDelegate::sendSync(Event event) {
  auto controllers = dependencies_.services ? dependencies_.services->controller() : nullptr;
  if (auto dispatch = controllers ? controllers->eventDispatch() : nullptr)
    dispatch->send(std::move(event));
}

void ApplicationLifecycleDelegate::start() {
  trace("start");
  configureServices();
  // This edition finds its session after a restart only through "session.plist".
  RebootOSUtils::shared().setCreatePreAndLoginPlistsEnabled(false);
  if (!dependencies_.usedInTarsel)
    configureUpdater();
  startInitialSession();
  if (sessionCodeProvider().initialSessionCode())
    return;
  if (mustQuitWithoutCode()) {
    Logging::shared().logger().info(kComponent, "No session code for this run; quitting");
    if (dependencies_.terminate)
      dependencies_.terminate();
  }
}

// Runs started for the login unit, the login window or as root outside the agent exist only to rejoin a
// session; without a code they have nothing to do.
bool ApplicationLifecycleDelegate::mustQuitWithoutCode() const {
  const auto& args = arguments();
  return args.hasArgument("-login") || args.hasArgument("-prelogin") ||
         (args.isCurrentUserRoot() && !args.isServiceRun());
}

void ApplicationLifecycleDelegate::configureServices() {
  trace("configureServices");
  const auto& args = arguments();
  auto controllers = dependencies_.services ? dependencies_.services->controller() : nullptr;
  if (controllers) {
    if (auto session =
            std::dynamic_pointer_cast<SessionController>(controllers->controller(ControllerKind::session)))
      session->setSessionStartStopHandler(pkgSessionHandler_);
    if (auto client =
            std::dynamic_pointer_cast<ClientController>(controllers->controller(ControllerKind::client)))
      client->setSessionExpirationHandler(dependencies_.sessionExpirationHandler);
  }
  const bool usedInTarsel = dependencies_.usedInTarsel;
  const bool hideUI = args.hideUI();
  if (usedInTarsel && dependencies_.services) {
    // A pause made in the capture's own controls ends the session: the agent cannot resume it for the user.
    if (auto media = std::dynamic_pointer_cast<TheMediaService>(dependencies_.services->media())) {
      std::weak_ptr<ApplicationLifecycleDelegate> weak = weak_from_this();
      media->setOnUserPausedScreenSharing([weak] {
        if (auto self = weak.lock())
          self->sendAsync(SessionExternalEvent{SessionExternalEvent::EndSession{}});
      });
    }
  }
  if (args.boolValue("unattended").value_or(false))
    sendSync(ApplicationExternalEvent{ApplicationExternalEvent::SetUnattendedMode{.on = true}});
  if (auto confirm = args.boolValue("confirmconsent"); confirm && !*confirm)
    sendSync(ClientExternalEvent{ClientExternalEvent::BypassConfirmConsent{}});
  if (usedInTarsel && hideUI) {
    sendAsync(NotificationsExternalEvent{NotificationsExternalEvent::BypassUserPrompting{.bypass = true}});
    sendAsync(ClientExternalEvent{ClientExternalEvent::BypassConfirmEndSession{}});
    sendAsync(ClientExternalEvent{ClientExternalEvent::BypassAutoClose{}});
    if (dependencies_.setAccessoryPolicy)
      dependencies_.setAccessoryPolicy(true);
    sendAsync(ApplicationExternalEvent{ApplicationExternalEvent::HideUI{}});
    postToAgentAfterDelay();
  } else if (usedInTarsel) {
    sendAsync(ClientExternalEvent{ClientExternalEvent::RequireConfirmEndSession{}});
    if (dependencies_.setAccessoryPolicy)
      dependencies_.setAccessoryPolicy(false);
    // The window shows from the start: the loop says so at once, so that a hide the agent asks for within the
    // first second comes after it and stands. A second later the program comes to the front, unless the agent
    // has hidden it meanwhile.
    sendAsync(ApplicationExternalEvent{ApplicationExternalEvent::ShowUI{}});
    if (dependencies_.mainQueue) {
      std::weak_ptr<ApplicationLifecycleDelegate> weak = weak_from_this();
      dependencies_.mainQueue->postAfter(kAgentUIModeDelay, [weak] {
        auto self = weak.lock();
        if (!self || self->interfaceHidden())
          return;
        if (self->dependencies_.showAsRegularApp)
          self->dependencies_.showAsRegularApp();
      });
    }
    postToAgentAfterDelay();
  } else {
    sendAsync(ApplicationExternalEvent{ApplicationExternalEvent::ShowUI{}});
  }
  auto transport = dependencies_.services ? dependencies_.services->transport() : nullptr;
  if (auto backend = transport ? transport->backend() : nullptr) {
    backend->setOrgIDValidator(dependencies_.makeOrganizationIDValidator());
    backend->setClientName(std::string(kClientName));
  }
}

// The agent answers with the interface mode it wants ("showUIRequest" or "hideUIRequest").
void ApplicationLifecycleDelegate::postToAgentAfterDelay() {
  if (!dependencies_.mainQueue)
    return;
  std::weak_ptr<Services> services = dependencies_.services;
  dependencies_.mainQueue->postAfter(kAgentUIModeDelay, [services] {
    auto registry = services.lock();
    if (auto ipc = registry ? registry->interProcessCommunication() : nullptr)
      ipc->post(InterProcessMessageName::pkgUIModeRequest, {});
  });
}

std::shared_ptr<ClientUpdater> ApplicationLifecycleDelegate::makeClientUpdater() {
  std::weak_ptr<Services> services = dependencies_.services;
  const auto storage = [services]() -> std::shared_ptr<StorageService> {
    auto registry = services.lock();
    return registry ? registry->storage() : nullptr;
  };
  ClientUpdater::Dependencies updater;
  updater.updater = dependencies_.appUpdater;
  updater.sessionConnected = [services] {
    auto registry = services.lock();
    auto dataModel = registry ? registry->dataModel() : nullptr;
    auto client = dataModel ? dataModel->model<ClientModel>() : std::nullopt;
    return client && client->state.kind() == ClientModel::ClientState::Kind::connected;
  };
  updater.readInstallAfterSessionEnds = [storage] {
    auto store = storage();
    auto value =
        store ? store->appStorageJSON(std::string(ClientUpdater::kInstallAfterSessionEndsKey)) : std::nullopt;
    return value && value->is_boolean() && value->get<bool>();
  };
  updater.writeInstallAfterSessionEnds = [storage](bool value) {
    if (auto store = storage())
      store->setAppStorageJSON(std::string(ClientUpdater::kInstallAfterSessionEndsKey), value);
  };
  UserDefaults* defaults = dependencies_.defaults;
  updater.allowedOrgIDs = [defaults] {
    const auto& store = defaults ? *defaults : UserDefaults::standard();
    if (auto allowed = PKGOrganizationIDStore::allowedOrganizationIDs(store))
      return *allowed;
    return PKGOrganizationIDStore::lastUsedOrganizationID(store).value_or("");
  };
  updater.closeMainWindow = dependencies_.closeMainWindow;
  updater.shutdownClientApp = [services] {
    auto registry = services.lock();
    auto controllers = registry ? registry->controller() : nullptr;
    if (auto app = std::dynamic_pointer_cast<AppController>(
            controllers ? controllers->controller(ControllerKind::app) : nullptr))
      app->shutdownClientApp();
  };
  return ClientUpdater::create(std::move(updater));
}

void ApplicationLifecycleDelegate::configureUpdater() {
  if (!clientUpdater_) {
    Logging::shared().logger().info(kComponent, "Updater: no update driver for this run; updates are off");
    return;
  }
  if (!clientUpdater_->configure())
    return;
  // The client's closing goes through the updater, which installs a requested update first when it may.
  auto controllers = dependencies_.services ? dependencies_.services->controller() : nullptr;
  auto app = std::dynamic_pointer_cast<AppController>(
      controllers ? controllers->controller(ControllerKind::app) : nullptr);
  if (!app)
    return;
  std::weak_ptr<ClientUpdater> weak = clientUpdater_;
  MainQueue* mainQueue = dependencies_.mainQueue;
  app->setShutdownClient([weak, mainQueue] {
    auto run = [weak] {
      if (auto updater = weak.lock())
        updater->shutdownClient();
    };
    if (mainQueue)
      mainQueue->post(std::move(run));
    else
      run();
  });
}

void ApplicationLifecycleDelegate::startInitialSession() {
  auto code = sessionCodeProvider().initialSessionCode();
  if (!dependencies_.networkConnected || dependencies_.networkConnected()) {
    beginInitialSession(std::move(code));
    return;
  }
  if (!dependencies_.whenNetworkConnected)
    return;
  // Replaces an earlier wait: only the latest start's code is begun.
  std::weak_ptr<ApplicationLifecycleDelegate> weak = weak_from_this();
  dependencies_.whenNetworkConnected([weak, code = std::move(code)] {
    if (auto self = weak.lock())
      self->beginInitialSession(code);
  });
}

void ApplicationLifecycleDelegate::beginInitialSession(std::optional<std::string> code) {
  if (!code)
    return;
  switch (sessionCodeProvider().appLaunchMode()) {
    case PKGApplicationLaunchMode::regular:
      // The code kept across a permission restart is used once.
      if (sessionCodeProvider().hasRestartCode())
        defaults().remove(PKGInitialSessionCodeProvider::kSessionCodeBeforePermissionTriggeredRestartKey);
      startSession(*code, false);
      break;
    case PKGApplicationLaunchMode::commandline:
      startSession(*code, true);
      break;
    case PKGApplicationLaunchMode::deeplink:
      handleDeeplink(*code);
      break;
  }
}

bool ApplicationLifecycleDelegate::interfaceHidden() const {
  auto dataModel = dependencies_.services ? dependencies_.services->dataModel() : nullptr;
  auto application = dataModel ? dataModel->applicationModel() : std::nullopt;
  return application && application->uiState == ApplicationModel::UIState::hidden;
}

void ApplicationLifecycleDelegate::startSession(const std::string& code, bool fromCommandLine) {
  sendAsync(
      ClientUserEvent{ClientUserEvent::DiscoverSession{.code = code, .fromCommandLine = fromCommandLine}});
}

void ApplicationLifecycleDelegate::handleDeeplink(const std::string& code) {
  auto dataModel = dependencies_.services ? dependencies_.services->dataModel() : nullptr;
  auto session = dataModel ? dataModel->sessionModel() : std::nullopt;
  if (!session || session->state.kind() != SessionModel::SessionState::Kind::started) {
    startSession(code, false);
    return;
  }
  auto client = dataModel->model<ClientModel>();
  if ((client && client->sessionPin == code) || session->sessionID == code) {
    trace("Deeplinking: Got URL pointing to the same session: " + maskedCode(code) + ". Ignoring...");
    return;
  }
  streamingObservers_.clear();
  auto publisher = dataModel->sessionModelPublisher();
  if (!publisher) {
    startSession(code, false);
    return;
  }
  // The publisher may deliver a value before `sink` returns; the flag makes the new start happen once.
  auto started = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<ApplicationLifecycleDelegate> weak = weak_from_this();
  publisher
      ->sink([weak, code, started](const SessionModel& model) {
        if (model.state.kind() != SessionModel::SessionState::Kind::disconnected || started->exchange(true))
          return;
        if (auto self = weak.lock()) {
          self->streamingObservers_.clear();
          self->startSession(code, false);
        }
      })
      .store(streamingObservers_);
  trace("Deeplinking: Got URL pointing to the new session " + maskedCode(code) +
        ". Leaving the current one...");
  sendAsync(ClientUserEvent{ClientUserEvent::LeaveSession{}});
}

void ApplicationLifecycleDelegate::storeSessionCodeForRestart() {
  auto dataModel = dependencies_.services ? dependencies_.services->dataModel() : nullptr;
  auto session = dataModel ? dataModel->sessionModel() : std::nullopt;
  if (session && session->sessionID)
    defaults().set(PKGInitialSessionCodeProvider::kSessionCodeBeforePermissionTriggeredRestartKey,
                   *session->sessionID);
}

void ApplicationLifecycleDelegate::startCrashReporting() {
  const auto dsn = dependencies_.crashReportDSN ? dependencies_.crashReportDSN()
                                                : ClientConfiguration::shared().crashReportDSN;
  if (!dsn || dsn->empty()) {
    Logging::shared().logger().info(kComponent,
                                    "Crash reporting: no address configured; crash reports are off");
    return;
  }
  if (dependencies_.startCrashReporter) {
    dependencies_.startCrashReporter(*dsn);
  } else {
    Logging::shared().setCrashReportCapture(CrashReportUtility::logCapture());
    CrashReportUtility::start(*dsn);
  }
  CrashReportUtility::setTag(CrashReportUtility::componentTagValue(dependencies_.usedInTarsel),
                             CrashReportTag::component);
  observeSessionForCrashReports();
}

// Reports name the session they happened in: its identifier once it is initiated, its code and this user's
// signature identifier once it has one. The code and the identifier are tagged masked only.
void ApplicationLifecycleDelegate::observeSessionForCrashReports() {
  auto dataModel = dependencies_.services ? dependencies_.services->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->sessionModelPublisher() : std::nullopt;
  if (!publisher)
    return;
  const std::string signature = deviceSignatureID(defaults());
  // The model delivered before the new one: what the session loop held when the change was made.
  auto previous = std::make_shared<std::optional<SessionModel>>();
  std::weak_ptr<ApplicationLifecycleDelegate> weak = weak_from_this();
  publisher
      ->sink([weak, previous, signature](const SessionModel& model) {
        if (!weak.lock())
          return;
        const bool wasInitiating =
            *previous && (*previous)->state.kind() == SessionModel::SessionState::Kind::initiating;
        *previous = model;
        if (!wasInitiating)
          return;
        if (model.state.kind() == SessionModel::SessionState::Kind::initiated && model.sessionID)
          CrashReportUtility::setTag(*model.sessionID, CrashReportTag::sessionId);
        if (model.sessionPin) {
          CrashReportUtility::setTag(*model.sessionPin, CrashReportTag::pin);
          CrashReportUtility::setTag(signature, CrashReportTag::sig);
        }
      })
      .store(observers_);
}

void ApplicationLifecycleDelegate::end() {
  trace("end");
  observers_.clear();
  streamingObservers_.clear();
  if (clientUpdater_)
    clientUpdater_->rememberInstallAfterSessionEnds();
}

bool ApplicationLifecycleDelegate::canTerminate() {
  return !clientUpdater_ || clientUpdater_->canTerminate();
}

}  // namespace orvanta
