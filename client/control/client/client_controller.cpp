#include "client/control/client/client_controller.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <variant>

#include "client/backend/backend_service.h"
#include "client/backend/device_validation_manager.h"
#include "client/control/client/client_session_observer.h"
#include "client/control/client/session_expiration_handler.h"
#include "client/control/events/application_events.h"
#include "client/control/events/session_events.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/filetransfer/events/file_transfer_model.h"
#include "client/filetransfer/file_transfer_service.h"
#include "client/framework/loop/loop_description.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/socket_service.h"
#include "client/transport/channels/transport_services.h"

namespace orvanta {

namespace {

using F = ClientEffectsFeedbackEvent;
using X = ClientExternalEvent;
using E = ClientEffect;
using SK = SessionModel::SessionState::Kind;

constexpr std::string_view kIgnoreCertificateKey = "IgnoreCertificationWarningForSessions";

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

std::string decimal(double value, const char* format = "%.1f") {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

double seconds(Scheduler::Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// One entry of "IgnoreCertificationWarningForSessions": a session's code or identifier with a certificate the
// user let through for it. Entries of another shape (an older run's plain texts) match nothing.
struct IgnoredCertificate {
  std::string session;
  std::string host;
  std::string fingerprint;

  nlohmann::json toJSON() const {
    return {{"session", session}, {"host", host}, {"fingerprint", fingerprint}};
  }
  bool matches(const nlohmann::json& entry) const {
    return entry.is_object() && entry.value("session", nlohmann::json()) == session &&
           entry.value("host", nlohmann::json()) == host &&
           entry.value("fingerprint", nlohmann::json()) == fingerprint;
  }
};

nlohmann::json storedIgnoredCertificates(StorageService& storage) {
  auto list = storage.appStorageJSON(std::string(kIgnoreCertificateKey));
  return list && list->is_array() ? *list : nlohmann::json::array();
}

bool sessionRuns(SK kind) {
  return kind == SK::pausing || kind == SK::resuming || kind == SK::started || kind == SK::paused;
}

// Gives every effect case the same handler; the cases handled here replace it afterwards (no transition produces
// the one left, `showPermissionRequest`).
template <typename Handler, typename... Cases>
void routeEveryCase(EffectRouter<ClientEffect>& router, const Handler& handler, std::variant<Cases...>*) {
  (router.on<Cases>([handler](const Cases& effect) { handler(ClientEffect{effect}); }), ...);
}

}  // namespace

ClientController::ClientController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key, ThreadDispatchQueue::Options{.scheduler = options.scheduler}),
      options_(std::move(options)),
      scheduler_(options_.scheduler ? options_.scheduler : Scheduler::system()),
      sessionExpirationHandler_(options_.sessionExpirationHandler) {}

void ClientController::setSessionExpirationHandler(std::shared_ptr<SessionExpirationHandler> handler) {
  std::lock_guard lock(mutex_);
  sessionExpirationHandler_ = std::move(handler);
}

std::shared_ptr<SessionExpirationHandler> ClientController::sessionExpirationHandler() {
  std::lock_guard lock(mutex_);
  return sessionExpirationHandler_;
}

ClientUpdate ClientController::updateForUserEvent(const ClientModel& model, const ClientUserEvent& event) {
  return reduceClientUserEvent(model, event);
}

ClientUpdate ClientController::updateForFeedbackEvent(const ClientModel& model,
                                                      const ClientEffectsFeedbackEvent& event) {
  return reduceClientFeedbackEvent(model, event);
}

ClientUpdate ClientController::updateForExternalEvent(const ClientModel& model,
                                                      const ClientExternalEvent& event) {
  // Only a retry needs the session model.
  std::optional<std::string> sessionID;
  if (std::holds_alternative<X::RetrySession>(event.value)) {
    if (auto session = sessionModel())
      sessionID = session->sessionID;
  }
  return reduceClientExternalEvent(model, event, sessionID);
}

void ClientController::start() {
  installSessionObserver();
  if (options_.backend) {
    options_.backend->setCertificateWarningCallback(
        [weak = weakSelf<ClientController>()](const CertificateWarning& warning,
                                              std::function<void(bool)> answer) {
          if (auto self = weak.lock())
            self->handleInvalidCertificate(warning, std::move(answer));
          else
            answer(false);
        });
  }
  if (options_.userPromptTimeoutSeconds && *options_.userPromptTimeoutSeconds > 0) {
    logger().debug(kComponent, "[ConsentTimeoutDebug] Parsed userPromptTimeoutSeconds=" +
                                   std::to_string(*options_.userPromptTimeoutSeconds));
  } else {
    logger().debug(kComponent,
                   "[ConsentTimeoutDebug] No valid userPromptTimeoutSeconds override found, using default " +
                       decimal(kDefaultAuthorizationTimeoutSecs) + "s");
  }
}

void ClientController::stop() {
  if (options_.backend)
    options_.backend->setCertificateWarningCallback(nullptr);
  sessionStateObservers_.clear();
  cancelAutoCloseTimer();
  {
    std::lock_guard lock(mutex_);
    authorizationMonitorStartedAt_.reset();
  }
  ControllerWithEventHandlers::stop();
}

// The loop's thread sets the countdown's timer while stop() and the session observer may cancel it elsewhere.
void ClientController::replaceAutoCloseTimer(TimerHandle timer) {
  TimerHandle previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(autoCloseTimer_, std::move(timer));
  }
  previous.cancel();
}

void ClientController::cancelAutoCloseTimer() {
  replaceAutoCloseTimer(TimerHandle());
}

double ClientController::maxWaitSecs() const {
  if (options_.userPromptTimeoutSeconds && *options_.userPromptTimeoutSeconds > 0)
    return *options_.userPromptTimeoutSeconds;
  return kDefaultAuthorizationTimeoutSecs;
}

std::optional<SessionModel> ClientController::sessionModel() const {
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  return dataModel ? dataModel->model<SessionModel>() : std::nullopt;
}

std::shared_ptr<EventDispatchService> ClientController::eventDispatch() const {
  if (options_.eventDispatch)
    return options_.eventDispatch;
  auto services = options_.services.lock();
  auto controllers = services ? services->controller() : nullptr;
  return controllers ? controllers->eventDispatch() : nullptr;
}

std::shared_ptr<SocketService> ClientController::socketService() const {
  auto services = options_.services.lock();
  auto transport = services ? services->transport() : nullptr;
  return transport ? transport->socket() : nullptr;
}

void ClientController::installSessionObserver() {
  sessionStateObservers_.clear();
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->modelPublisher<SessionModel>() : std::nullopt;
  if (!publisher) {
    logger().warning(kComponent, "No session model: the client will not follow the session's state.");
    return;
  }
  auto previous = std::make_shared<SessionModel>(dataModel->model<SessionModel>().value_or(SessionModel{}));
  publisher
      ->sink([weak = weakSelf<ClientController>(), previous, storageOwner = options_.services,
              networkConnected = options_.networkConnected](const SessionModel& next) {
        auto self = weak.lock();
        if (!self)
          return;
        const SessionObserverContext context{
            networkConnected, [storageOwner](const SessionModel& model) {
              auto owner = storageOwner.lock();
              auto storage = owner ? owner->storage() : nullptr;
              return storage &&
                     storage->sessionValue<bool>(*model.sessionID, SessionStorageKey::confirmConsent)
                         .value_or(false);
            }};
        const auto events = clientEventsForSessionChange(*previous, next, context);
        if (events.empty() && !(previous->state == next.state))
          logger().debug(kComponent, "Session state not handled: " + next.state.description());
        *previous = next;
        for (const auto& event : events)
          self->dispatchEvent(event);
      })
      .store(sessionStateObservers_);
}

void ClientController::discoverSession(const std::string& code) {
  if (auto dispatch = eventDispatch())
    dispatch->send(SessionExternalEvent{SessionExternalEvent::InitiateSession{code}});
}

void ClientController::validateDevice() {
  const auto session = sessionModel();
  if (!session || !session->sessionConfig || !session->sessionConfig->validation.enabled) {
    dispatchEvent(F{F::DidSkipValidationDevice{}});
    return;
  }
  const auto& validation = session->sessionConfig->validation;
  std::vector<std::string> certificates;
  if (options_.validateDevice) {
    certificates = options_.validateDevice(validation);
  } else {
    DeviceValidationManager::Dependencies dependencies;
    if (const auto& anchors = options_.extraTrustAnchorsPem)
      dependencies.extraTrustAnchorsPem.push_back(*anchors);
    if (const auto& folder = options_.deviceCertificatesFolder)
      dependencies.machineFolder = *folder;
    certificates = DeviceValidationManager(validation, std::move(dependencies)).validate();
  }
  // An empty list is an answer too: the server decides whether the device may join without one.
  if (auto socket = socketService())
    socket->setDeviceCerts(std::move(certificates));
  else
    logger().warning(kComponent, "No socket service: the device certificates are not sent.");
  dispatchEvent(F{F::DidValidateDevice{}});
}

void ClientController::confirmEndSession() {
  const auto session = sessionModel();
  if (!session || !sessionRuns(session->state.kind())) {
    dispatchEvent(F{F::DidConfirmEndSession{true}});
    return;
  }
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  const auto transfers = dataModel ? dataModel->model<FileTransferModel>() : std::nullopt;
  // Deleting is offered only when a received file is on the disk.
  const bool receivedFiles =
      transfers && std::any_of(transfers->files.begin(), transfers->files.end(), [](const FileItem& file) {
        return file.localFilePath && file.status.kind == FileItemStatus::Kind::done &&
               file.type == FileItem::FileType::download;
      });
  auto dispatch = eventDispatch();
  if (!dispatch) {
    // Nobody can be asked: the user's request to end stands.
    logger().warning(kComponent, "No event dispatch: the session ends without the question.");
    dispatchEvent(F{F::DidConfirmEndSession{true}});
    return;
  }
  dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::ConfirmEndSession{
      localized(kConfirmEndSessionMessage), NotificationsExternalEvent::NotificationType::information,
      receivedFiles, [weak = weakSelf<ClientController>()](bool end) {
        if (auto self = weak.lock())
          self->dispatchEvent(F{F::DidConfirmEndSession{end}});
      }}});
}

void ClientController::handleDiscoveryFailure(const SessionModel::SessionInitiationFailureReason& reason) {
  if (reason.kind() == SessionModel::SessionInitiationFailureReason::Kind::sessionEnded) {
    std::shared_ptr<SessionExpirationHandler> handler;
    {
      std::lock_guard lock(mutex_);
      handler = sessionExpirationHandler_;
    }
    if (handler)
      handler->handleSessionExpiration();
  }
  if (auto message = discoveryFailureMessage(reason))
    showError(message->literal ? message->text : localized(message->text), message->async);
}

void ClientController::startSession(std::optional<bool> optOutRecording) {
  const auto session = sessionModel();
  if (!session || !session->sessionID) {
    // The code is a secret: it never reaches the log.
    logger().error(kComponent, "Failed to get code for session: (<masked>)");
    dispatchEvent(F{F::DidEndSession{}});
    return;
  }
  auto services = options_.services.lock();
  if (auto storage = services ? services->storage() : nullptr)
    storage->setSessionValue(*session->sessionID, SessionStorageKey::confirmConsent, true);
  if (auto dispatch = eventDispatch())
    dispatch->sendAsync(
        SessionExternalEvent{SessionExternalEvent::StartSession{*session->sessionID, optOutRecording}});
  dispatchEvent(F{F::DidStartConnection{}});
}

void ClientController::endSupport() {
  logger().trace(kComponent, "Begin endSupport()");
  if (auto dispatch = eventDispatch())
    dispatch->send(SessionExternalEvent{SessionExternalEvent::EndSession{}});
  logger().trace(kComponent, "Tell backend to end support meeting");
  if (options_.backend)
    options_.backend->endSupport();
}

void ClientController::leaveSession() {
  logger().trace(kComponent, "Leave without closing the meeting");
  if (auto dispatch = eventDispatch())
    dispatch->send(SessionExternalEvent{SessionExternalEvent::LeaveSession{}});
  logger().trace(kComponent, "Tell backend to end support meeting");
  if (options_.backend)
    options_.backend->endSupport();
}

void ClientController::addClosingObserver() {
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->modelPublisher<SessionModel>() : std::nullopt;
  if (!publisher)
    return;
  publisher
      ->sink([weak = weakSelf<ClientController>()](const SessionModel& session) {
        const SK kind = session.state.kind();
        if (kind != SK::notStarted && kind != SK::stopping && kind != SK::disconnected)
          return;
        if (auto self = weak.lock()) {
          self->cancelAutoCloseTimer();
          self->stopServices();
        }
      })
      .store(sessionStateObservers_);
}

void ClientController::startAuthorizationMonitor() {
  {
    std::lock_guard lock(mutex_);
    authorizationMonitorStartedAt_ = scheduler_->now();
  }
  const bool overridden = options_.userPromptTimeoutSeconds && *options_.userPromptTimeoutSeconds > 0;
  logger().debug(kComponent,
                 "[ConsentTimeoutDebug] startAuthorizationMonitor() maxWait=" + decimal(maxWaitSecs()) +
                     "s pollEvery≤10.0s override=" + (overridden ? "true" : "false") +
                     " state=" + model().stateDescription());
  scheduleNextCheck();
}

void ClientController::scheduleNextCheck() {
  double delay = kAuthorizationPollIntervalSecs;
  {
    std::lock_guard lock(mutex_);
    if (authorizationMonitorStartedAt_) {
      const double remaining = maxWaitSecs() - seconds(scheduler_->now() - *authorizationMonitorStartedAt_);
      delay = remaining <= 0 ? 0 : std::clamp(remaining, 0.05, kAuthorizationPollIntervalSecs);
    }
  }
  dispatchEvent(F{F::DidExceedAuthorizationTimeout{}}, {}, delay);
}

void ClientController::checkAuthorizationProgress() {
  const double wait = maxWaitSecs();
  double elapsed = 0;
  {
    std::lock_guard lock(mutex_);
    if (!authorizationMonitorStartedAt_)
      authorizationMonitorStartedAt_ = scheduler_->now();
    elapsed = seconds(scheduler_->now() - *authorizationMonitorStartedAt_);
    if (elapsed >= wait)
      authorizationMonitorStartedAt_.reset();
  }
  if (elapsed >= wait) {
    logger().debug(kComponent, "[ConsentTimeoutDebug] checkAuthorizationProgress maxWait " + decimal(wait) +
                                   "s elapsed → user-consent-timeout");
    notifyConsentRefused("user-consent-timeout");
    addClosingObserver();
    endSupport();
    return;
  }
  logger().debug(kComponent,
                 "[ConsentTimeoutDebug] checkAuthorizationProgress polling initiateSupport elapsed=" +
                     decimal(elapsed) + "s/" + decimal(wait) + "s");
  if (!options_.backend) {
    scheduleNextCheck();
    return;
  }
  options_.backend->initiateSupport(
      model().sessionPin,
      [weak = weakSelf<ClientController>()](std::optional<SessionInitiationData>, BackendCallStatus status) {
        auto self = weak.lock();
        if (!self)
          return;
        logger().debug(kComponent,
                       "[ConsentTimeoutDebug] backend.initiateSupport status=" + status.description());
        if (self->model().state.kind() != ClientModel::ClientState::Kind::authorizing)
          return;
        if (status.kind == BackendCallStatus::Kind::sessionEnded) {
          {
            std::lock_guard lock(self->mutex_);
            self->authorizationMonitorStartedAt_.reset();
          }
          self->dispatchEvent(F{F::DidEndSession{}});
          return;
        }
        self->scheduleNextCheck();
      });
}

void ClientController::notifyConsentRefused(const std::string& reason) {
  auto services = options_.services.lock();
  auto ipc = services ? services->interProcessCommunication() : nullptr;
  if (!ipc) {
    logger().warning(kComponent, "No inter-process communication: the agent is not told \"" + reason + "\".");
    return;
  }
  ipc->post(InterProcessMessageName::sessionStartCompletedStatus,
            InterProcessPayload{{"status", std::int64_t{400}}, {"reason", reason}});
}

void ClientController::close(int delay) {
  cancelAutoCloseTimer();
  if (delay < 1) {
    stopServices();
    return;
  }
  // Each step feeds the next value back, whose `close` replaces this timer: n, n-1, ... 1, then the stop.
  replaceAutoCloseTimer(
      scheduler_->schedule(std::chrono::seconds(1), [weak = weakSelf<ClientController>(), delay] {
        auto self = weak.lock();
        if (!self)
          return;
        if (delay - 1 <= 0)
          self->stopServices();
        else
          self->dispatchEvent(F{F::DidUpdateAutoClose{delay - 1}});
      }));
}

void ClientController::startAutoClose(std::optional<int> countdown) {
  if (options_.rootLoginWindowRun) {
    cancelAutoCloseTimer();
    stopServices();
    return;
  }
  if (countdown) {
    dispatchEvent(F{F::DidUpdateAutoClose{*countdown}});
    return;
  }
  const auto session = sessionModel();
  if (!session || !session->sessionData) {
    stopServices();
    return;
  }
  std::int64_t duration = 0;
  if (const auto& config = session->sessionData->config; config && config->sessionfeatures)
    duration = config->sessionfeatures->auto_close_duration;
  // Without a configured duration the client waits in `disconnected` for the user to close it.
  if (duration > 0)
    dispatchEvent(F{F::DidUpdateAutoClose{static_cast<int>(duration)}});
}

void ClientController::stopServices() {
  const auto session = sessionModel();
  auto services = options_.services.lock();
  auto storage = services ? services->storage() : nullptr;
  if (storage) {
    if (session && session->sessionID)
      storage->removeSession(*session->sessionID);
    storage->removeAppStorageValue(std::string(kIgnoreCertificateKey));
  }
  if (options_.backend)
    options_.backend->clearAcceptedCertificates();
  logger().trace(kComponent, "Stop network monitoring");
  if (options_.stopNetworkMonitoring)
    options_.stopNetworkMonitoring();
  if (session && session->fileDeletionPolicy) {
    if (auto fileTransfer = services ? services->fileTransfer() : nullptr)
      fileTransfer->deleteTransferredFiles();
  }
  logger().trace(kComponent, "Begin app shutdown...");
  if (auto dispatch = eventDispatch())
    dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::Shutdown{}});
  dispatchEvent(F{F::DidStopServices{}});
}

void ClientController::saveIgnoreCertWarningIDs() {
  if (model().ignoreInvalidCertificate != true)
    return;
  std::vector<AcceptedCertificate> accepted;
  {
    std::lock_guard lock(mutex_);
    accepted = acceptedCertificates_;
  }
  auto services = options_.services.lock();
  auto storage = services ? services->storage() : nullptr;
  if (!storage || accepted.empty())
    return;
  auto list = storedIgnoredCertificates(*storage);
  const std::size_t before = list.size();
  const auto add = [&](const std::optional<std::string>& id) {
    if (!id || id->empty())
      return;
    for (const auto& certificate : accepted) {
      const IgnoredCertificate entry{*id, certificate.host, certificate.fingerprint};
      if (std::none_of(list.begin(), list.end(), [&](const auto& stored) { return entry.matches(stored); }))
        list.push_back(entry.toJSON());
    }
  };
  const auto session = sessionModel();
  add(session ? session->sessionPin : std::nullopt);
  add(session ? session->sessionID : std::nullopt);
  if (list.size() > before)
    storage->setAppStorageJSON(std::string(kIgnoreCertificateKey), std::move(list));
}

bool ClientController::certificateRememberedForSession(const std::string& host,
                                                       const std::string& fingerprint) {
  auto services = options_.services.lock();
  auto storage = services ? services->storage() : nullptr;
  if (!storage)
    return false;
  const auto list = storedIgnoredCertificates(*storage);
  const auto listed = [&](const std::optional<std::string>& id) {
    if (!id || id->empty())
      return false;
    const IgnoredCertificate entry{*id, host, fingerprint};
    return std::any_of(list.begin(), list.end(), [&](const auto& stored) { return entry.matches(stored); });
  };
  // The code being handled, which after a retry is the session's identifier. The session model's identifier
  // may still be the previous session's while a new code is being discovered.
  return listed(model().sessionPin);
}

void ClientController::handleInvalidCertificate(const CertificateWarning& warning,
                                                std::function<void(bool)> answer) {
  const AcceptedCertificate certificate{warning.host, warning.fingerprint};
  const auto remember = [this, certificate] {
    std::lock_guard lock(mutex_);
    if (std::find(acceptedCertificates_.begin(), acceptedCertificates_.end(), certificate) ==
        acceptedCertificates_.end())
      acceptedCertificates_.push_back(certificate);
  };
  // Accepted for this session in an earlier run.
  if (certificateRememberedForSession(warning.host, warning.fingerprint)) {
    remember();
    dispatchEvent(F{F::DidProceedWithInvalidCertificate{true}});
    answer(true);
    return;
  }
  // Accepted in this run: only that host and certificate, never another one.
  if (model().ignoreInvalidCertificate == true) {
    bool known = false;
    {
      std::lock_guard lock(mutex_);
      known = std::find(acceptedCertificates_.begin(), acceptedCertificates_.end(), certificate) !=
              acceptedCertificates_.end();
    }
    if (known) {
      answer(true);
      return;
    }
  }
  auto dispatch = eventDispatch();
  if (!dispatch) {
    logger().warning(kComponent, "No event dispatch: the server certificate of " + warning.host +
                                     " is refused without asking.");
    answer(false);
    return;
  }
  const std::string message = localized("CertWarning") + "\n\n" + localized("CertIssuer") + ": " +
                              warning.issuer + "\n\n" + localized("AreYouSureContinue");
  dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::ConfirmCertWarning{
      message, NotificationsExternalEvent::NotificationType::error, false,
      [weak = weakSelf<ClientController>(), certificate, answer = std::move(answer)](bool proceed) {
        auto self = weak.lock();
        if (self && proceed) {
          std::lock_guard lock(self->mutex_);
          if (std::find(self->acceptedCertificates_.begin(), self->acceptedCertificates_.end(),
                        certificate) == self->acceptedCertificates_.end())
            self->acceptedCertificates_.push_back(certificate);
        }
        answer(proceed);
        if (self)
          self->dispatchEvent(F{F::DidProceedWithInvalidCertificate{proceed}});
      }}});
}

void ClientController::showError(const std::string& message, bool async) {
  auto dispatch = eventDispatch();
  if (!dispatch)
    return;
  NotificationsExternalEvent event{NotificationsExternalEvent::Confirm{
      message, NotificationsExternalEvent::NotificationType::error, [] {}}};
  if (async)
    dispatch->sendAsync(std::move(event));
  else
    dispatch->send(std::move(event));
}

void ClientController::reportUnrouted(const ClientEffect& effect) {
  logger().error(kComponent, describeLoopValue(effect) + " has no handler.");
}

EffectRouter<ClientEffect> ClientController::effectRouter() {
  EffectRouter<ClientEffect> router;
  routeEveryCase(router, &ClientController::reportUnrouted,
                 static_cast<decltype(ClientEffect::value)*>(nullptr));

  const auto weak = weakSelf<ClientController>();
  const auto with = [weak](auto action) {
    return [weak, action](const auto&... args) {
      if (auto self = weak.lock())
        action(*self, args...);
    };
  };
  router.on<E::DiscoverSession>(
      with([](ClientController& c, const E::DiscoverSession& e) { c.discoverSession(e.code); }));
  router.on<E::StartAuthorizationMonitor>(
      with([](ClientController& c, const auto&...) { c.startAuthorizationMonitor(); }));
  router.on<E::CheckAuthorizationProgress>(
      with([](ClientController& c, const auto&...) { c.checkAuthorizationProgress(); }));
  router.on<E::NotifyUserDenyConsent>(
      with([](ClientController& c, const auto&...) { c.notifyConsentRefused("user-deny-consent"); }));
  router.on<E::StartSession>(
      with([](ClientController& c, const E::StartSession& e) { c.startSession(e.optOutRecording); }));
  router.on<E::EndSupport>(with([](ClientController& c, const auto&...) { c.endSupport(); }));
  router.on<E::LeaveSession>(with([](ClientController& c, const auto&...) { c.leaveSession(); }));
  router.on<E::Close>(with([](ClientController& c, const E::Close& e) { c.close(e.delay); }));
  router.on<E::EndSupportAndClose>(with([](ClientController& c, const auto&...) {
    c.addClosingObserver();
    c.endSupport();
  }));
  router.on<E::StartAutoClose>(
      with([](ClientController& c, const E::StartAutoClose& e) { c.startAutoClose(e.countdown); }));
  router.on<E::StopServices>(with([](ClientController& c, const auto&...) { c.stopServices(); }));
  router.on<E::HandleDiscoveryFailure>(with(
      [](ClientController& c, const E::HandleDiscoveryFailure& e) { c.handleDiscoveryFailure(e.reason); }));
  router.on<E::ValidateDevice>(with([](ClientController& c, const auto&...) { c.validateDevice(); }));
  router.on<E::ConfirmEndSession>(with([](ClientController& c, const auto&...) { c.confirmEndSession(); }));
  router.on<E::HandleSessionInitiationFailure>(
      with([](ClientController& c, const E::HandleSessionInitiationFailure& e) {
        c.showError(e.reason.empty() ? localized("LoginConnectionError") : e.reason, true);
      }));
  router.on<E::HandleDeviceValidationFailed>(with(
      [](ClientController& c, const E::HandleDeviceValidationFailed& e) { c.showError(e.reason, true); }));
  router.on<E::DetectOtherInstallations>(with([](ClientController& c, const auto&...) {
    if (auto dispatch = c.eventDispatch())
      dispatch->sendAsync(ApplicationExternalEvent{
          ApplicationExternalEvent::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{false}});
  }));
  router.on<E::CancelConfirmEndSession>(with([](ClientController& c, const auto&...) {
    if (auto dispatch = c.eventDispatch())
      dispatch->send(NotificationsExternalEvent{
          NotificationsExternalEvent::CancelPendingNotification{localized(kConfirmEndSessionMessage)}});
  }));
  router.on<E::SaveIgnoreCertWarninigIDs>(
      with([](ClientController& c, const auto&...) { c.saveIgnoreCertWarningIDs(); }));
  router.on<E::ReportStatus>([](const E::ReportStatus& effect) { logBrief(kComponent, effect.event); });
  router.on<E::ReportStatuses>([](const E::ReportStatuses& effect) {
    for (const auto& event : effect.events)
      logBrief(kComponent, event);
  });
  return router;
}

}  // namespace orvanta
