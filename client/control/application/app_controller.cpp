#include "client/control/application/app_controller.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "base/main_queue.h"
#include "client/config/command_line_arguments.h"
#include "client/control/application/application_termination.h"
#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/control/events/session_events.h"
#include "client/control/reboot/reboot_os_utils.h"
#include "client/control/reboot/run_at_login_configuration_step.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/notifications/notifications_events.h"
#include "platform/x11/capture_permission.h"

namespace orvanta {

namespace {

using U = ApplicationUserEvent;
using F = ApplicationEffectsFeedbackEvent;
using E = ApplicationEffect;

ApplicationLogger& appControllerLogger() {
  return Logging::shared().logger();
}

}  // namespace

AppController::AppController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key, &reduceApplication), options_(std::move(options)) {}

void AppController::start() {
  applyCommandLineLogLevels();
  observeClientModel();
  setShutdownClient([weak = weakSelf<AppController>()] {
    if (auto self = weak.lock())
      self->shutdownClientApp();
    else
      appControllerLogger().error(kComponent, "Shutdown client app called, but self is nil");
  });
}

void AppController::stop() {
  observers_.clear();
  ControllerWithEventHandlers::stop();
}

void AppController::setShutdownClient(std::function<void()> shutdownClient) {
  std::lock_guard lock(mutex_);
  shutdownClient_ = std::move(shutdownClient);
}

void AppController::callShutdownClient() {
  std::function<void()> shutdown;
  {
    std::lock_guard lock(mutex_);
    shutdown = shutdownClient_;
  }
  if (shutdown)
    shutdown();
}

void AppController::shutdownClientApp() {
  static constexpr std::string_view kReason =
      "the client closed (its session is over, or an update takes its place)";
  if (options_.mainQueue)
    options_.mainQueue->post([] { ApplicationTermination::request(kReason); });
  else
    ApplicationTermination::request(kReason);
}

std::vector<std::string> AppController::lastFoundInstallations() const {
  std::lock_guard lock(mutex_);
  return lastFoundInstallations_;
}

std::shared_ptr<EventDispatchService> AppController::eventDispatch() const {
  if (options_.eventDispatch)
    return options_.eventDispatch;
  auto services = options_.services.lock();
  auto controllers = services ? services->controller() : nullptr;
  return controllers ? controllers->eventDispatch() : nullptr;
}

std::shared_ptr<platform::CapturePermission> AppController::capturePermission() const {
  if (options_.capturePermission)
    return options_.capturePermission;
  return OVScreenPlatform::current()->permission;
}

RebootOSUtils& AppController::rebootOSUtils() const {
  return options_.rebootOSUtils ? *options_.rebootOSUtils : RebootOSUtils::shared();
}

void AppController::applyCommandLineLogLevels() {
  const auto& arguments = CommandLineArguments::shared();
  auto& logging = Logging::shared();
  if (auto level = arguments.fileLogsLevel())
    logging.overrideFileLogsLevel(*level);
  if (auto level = arguments.consoleLogsLevel())
    logging.overrideConsoleLogsLevel(*level);
  if (auto level = arguments.externalLogsLevel())
    logging.overrideExternalLogsLevel(*level);
}

void AppController::observeClientModel() {
  observers_.clear();
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->modelPublisher<ClientModel>() : std::nullopt;
  if (!publisher) {
    appControllerLogger().warning(kComponent,
                                  "No client model: the application will not follow the client's state.");
    return;
  }
  publisher
      ->sink([weak = weakSelf<AppController>()](const ClientModel& client) {
        auto self = weak.lock();
        if (!self)
          return;
        switch (client.state.kind()) {
          case ClientModel::ClientState::Kind::permissionsAllowed: {
            auto permission = self->capturePermission();
            // A Wayland session's screen cannot be shared whatever the permission: no frame is drawn there.
            const bool granted = permission && permission->granted() && desktopScreenReachable();
            // Queued, not awaited: this loop's effects may themselves be waiting for the client loop.
            self->dispatchEvent(F{F::DidReadScreenRecordingCapability{granted}});
            break;
          }
          case ClientModel::ClientState::Kind::closed:
            self->callShutdownClient();
            break;
          default:
            break;
        }
      })
      .store(observers_);
}

void AppController::close() {
  if (auto dispatch = eventDispatch())
    dispatch->send(ClientUserEvent{ClientUserEvent::CloseWindow{}});
}

void AppController::setUnattendedMode() {
  auto dispatch = eventDispatch();
  if (!dispatch)
    return;
  dispatch->send(ClientExternalEvent{ClientExternalEvent::BypassConfirmConsent{}});
  dispatch->send(ClientExternalEvent{ClientExternalEvent::BypassConfirmEndSession{}});
  dispatch->send(ClientExternalEvent{ClientExternalEvent::BypassAutoClose{}});
  dispatch->send(SessionExternalEvent{SessionExternalEvent::BypassPermissionsRequests{}});
}

void AppController::showMessage(const std::string& message) {
  if (auto dispatch = eventDispatch())
    dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::Confirm{
        message, NotificationsExternalEvent::NotificationType::error, [] {}}});
}

void AppController::openScreenRecordingInSettings() {
  if (auto permission = capturePermission())
    permission->request();
  // An X11 session grants the capture to every client of the server: there is no setting to open.
  appControllerLogger().info(kComponent, "Screen recording needs no permission on X11; no settings to open.");
}

void AppController::detectPreviousInstallations(bool openSettings) {
  auto permission = capturePermission();
  if (permission && permission->granted())
    return;
  const auto search = options_.installationSearch.value_or(PreviousInstallations::standard());
  auto paths = PreviousInstallations::find(search);
  {
    std::lock_guard lock(mutex_);
    lastFoundInstallations_ = paths;
  }
  if (paths.empty()) {
    if (openSettings)
      dispatchEventSync(U{U::OpenScreenRecordingInSettings{}});
    return;
  }
  appControllerLogger().info(kComponent,
                             "Found " + std::to_string(paths.size()) + " other copies of the application.");
  auto dispatch = eventDispatch();
  if (!dispatch)
    return;
  dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::RemoveExistingCopiesOfAppConfirmation{
      .paths = paths,
      .message = localized(kRemoveCopiesMessage),
      .notificationType = NotificationsExternalEvent::NotificationType::error,
      .defaultProceed = false,
      .callback =
          [weak = weakSelf<AppController>(), paths](bool remove) {
            auto self = weak.lock();
            if (!self)
              return;
            // Queued, not awaited: the notifications loop may answer while this loop still waits for it.
            if (remove)
              self->dispatchEvent(U{U::RemoveExisitingInstallations{paths}});
            else
              self->dispatchEvent(U{U::OpenScreenRecordingInSettings{}});
          },
  }});
}

void AppController::removeExisitingInstallations(const std::vector<std::string>& paths) {
  // Only what the last search produced reaches the privileged removal, whatever the event carried.
  std::vector<std::string> allowed;
  {
    std::lock_guard lock(mutex_);
    for (const auto& path : paths) {
      const bool found = std::find(lastFoundInstallations_.begin(), lastFoundInstallations_.end(), path) !=
                         lastFoundInstallations_.end();
      if (found && std::find(allowed.begin(), allowed.end(), path) == allowed.end())
        allowed.push_back(path);
    }
  }
  if (allowed.size() != paths.size())
    appControllerLogger().error(kComponent,
                                "Ignoring " + std::to_string(paths.size() - allowed.size()) +
                                    " path(s) to remove that the search for other copies did not find.");
  if (allowed.empty())
    return;
  if (auto error = PreviousInstallations::remove(allowed)) {
    appControllerLogger().error(kComponent, *error);
    dispatchEventSync(F{F::DidFailToRemoveExisitingInstallations{*error}});
    return;
  }
  {
    std::lock_guard lock(mutex_);
    std::erase_if(lastFoundInstallations_, [&allowed](const std::string& path) {
      return std::find(allowed.begin(), allowed.end(), path) != allowed.end();
    });
  }
  dispatchEventSync(U{U::OpenScreenRecordingInSettings{}});
}

void AppController::answerTermination(bool allow, bool delayed) {
  auto answer = [callback = options_.answerTermination, allow] {
    if (callback)
      callback(allow);
    else if (allow)
      ApplicationTermination::request("the computer restarts");
  };
  if (!delayed) {
    if (options_.mainQueue)
      options_.mainQueue->post(std::move(answer));
    else
      answer();
    return;
  }
  if (options_.mainQueue) {
    options_.mainQueue->postAfter(kRebootAnswerDelay, std::move(answer));
    return;
  }
  auto scheduler = options_.scheduler ? options_.scheduler : Scheduler::system();
  // The answer runs whatever happens to the timer's handle: it is not kept.
  scheduler->schedule(kRebootAnswerDelay, std::move(answer));
}

void AppController::requestReboot() {
  auto& reboot = rebootOSUtils();
  const auto installed = reboot.installedSteps();
  const bool crossUserInstalled =
      !installed.empty() && std::all_of(installed.begin(), installed.end(), [](const auto& step) {
        auto login = std::dynamic_pointer_cast<RunAtLoginConfigurationStep>(step);
        return login && login->mode() == LoginConfigurationMode::crossuser;
      });
  if (crossUserInstalled) {
    answerTermination(true, false);
    return;
  }
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  const auto session = dataModel ? dataModel->model<SessionModel>() : std::nullopt;
  if (!session || !session->sessionID) {
    // Nothing to rejoin after the restart; a termination left unanswered would hang the restart.
    appControllerLogger().warning(kComponent,
                                  "No session to rejoin after the restart; the termination goes on.");
    answerTermination(true, false);
    return;
  }
  if (!reboot.createPreAndLoginPlistsEnabled()) {
    answerTermination(true, true);
    return;
  }
  auto step = std::make_shared<RunAtLoginConfigurationStep>(
      *session->sessionID, LoginConfigurationMode::sameuser,
      options_.unitLocations.value_or(UnitLocations::standard()));
  std::optional<RebootInstallError> failure;
  reboot.installSteps({step}, std::nullopt,
                      [&failure](std::optional<RebootInstallError> error) { failure = std::move(error); });
  if (!failure) {
    answerTermination(true, true);
    return;
  }
  if (std::holds_alternative<RebootInstallError::Step>(failure->value))
    appControllerLogger().error(kComponent, "Could not prepare application to work after reboot: " +
                                                std::get<RebootInstallError::Step>(failure->value).error);
  else
    appControllerLogger().error(
        kComponent, "Could not generate or execute apple script to prepare application work after reboot: " +
                        failure->description());
  answerTermination(false, false);
}

EffectRouter<ApplicationEffect> AppController::effectRouter() {
  EffectRouter<ApplicationEffect> router;
  const auto weak = weakSelf<AppController>();
  const auto with = [weak](auto action) {
    return [weak, action](const auto&... args) {
      if (auto self = weak.lock())
        action(*self, args...);
    };
  };
  router.on<E::DetectPreviousInstallations>(
      with([](AppController& c, const E::DetectPreviousInstallations& e) {
        c.detectPreviousInstallations(e.openSettings);
      }));
  router.on<E::RemoveExisitingInstallations>(
      with([](AppController& c, const E::RemoveExisitingInstallations& e) {
        c.removeExisitingInstallations(e.paths);
      }));
  router.on<E::ShowMessage>(
      with([](AppController& c, const E::ShowMessage& e) { c.showMessage(e.message); }));
  router.on<E::Close>(with([](AppController& c, const auto&...) { c.close(); }));
  router.on<E::SetUnattendedMode>(with([](AppController& c, const auto&...) { c.setUnattendedMode(); }));
  router.on<E::RequestReboot>(with([](AppController& c, const auto&...) { c.requestReboot(); }));
  router.on<E::OpenScreenRecordingInSettings>(
      with([](AppController& c, const auto&...) { c.openScreenRecordingInSettings(); }));
  return router;
}

}  // namespace orvanta
