#include "agent/service/tarsel_session_controller.h"

#include <utility>

#include "agent/service/password_manager.h"
#include "agent/service/rest_service.h"
#include "agent/service/storage_key.h"
#include "agent/service/tarsel_client_controller.h"
#include "agent/service/tarsel_socket_messages.h"
#include "agent/service/the_services.h"
#include "agent/service/the_storage_service.h"
#include "agent/service/the_tarsel_socket_service.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/logging/logging.h"
#include "base/log/secret_mask.h"

namespace tarsel {
namespace {

using Feedback = TarselClientEffectsFeedbackEvent;
using SocketStatus = TarselClientModel::SupportAppStatus;
namespace rules = session_rules;

orvanta::ApplicationLogger& tarselSessionControllerLogger() {
  return orvanta::Logging::shared().logger();
}

constexpr std::string_view kTarselSessionControllerComponent = TarselSessionController::kComponent;

std::string masked(const std::string& secret) {
  return platform::maskSecret(secret);
}

}  // namespace

TarselSessionController::TarselSessionController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
  if (!dependencies_.scheduler)
    dependencies_.scheduler = orvanta::Scheduler::system();
}

TarselSessionController::~TarselSessionController() {
  std::shared_ptr<orvanta::RepeatingTimer> poll;
  {
    std::lock_guard guard(mutex_);
    poll = std::move(poll_);
  }
  if (poll)
    poll->cancel();
}

void TarselSessionController::attach(const std::shared_ptr<TarselClientController>& loop) {
  std::lock_guard guard(mutex_);
  loop_ = loop;
}

void TarselSessionController::completeFrom(const TheServices& registry) {
  auto& deps = dependencies_;
  if (!deps.storage)
    deps.storage = registry.storage();
  if (!deps.socket)
    deps.socket = registry.tarselSocket();
  if (!deps.interprocessCommunication)
    deps.interprocessCommunication = registry.interprocessCommunication();
  if (auto rest = registry.rest()) {
    if (!deps.getServerTime)
      deps.getServerTime = [rest](RequestHTTPService::Completion<GetServerTimeResponse> completion) {
        rest->getServerTime(std::move(completion));
      };
    if (!deps.getSessionDetails)
      deps.getSessionDetails = [rest](const std::string& code,
                                      RequestHTTPService::Completion<GetSessionDetailsResponse> completion) {
        rest->getSessionDetails(code, std::move(completion));
      };
  }
  if (auto passwords = registry.passwordManager(); passwords && !deps.verifyPassword)
    deps.verifyPassword = [passwords](std::string_view stored, std::string_view token, double time) {
      return passwords->verify(stored, token, time);
    };
}

void TarselSessionController::setNotifier(std::function<void(const std::string& message)> notify) {
  std::lock_guard guard(mutex_);
  notifier_ = std::move(notify);
}

void TarselSessionController::notify(const std::string& message) {
  auto target = dependencies_.notify;
  if (!target) {
    std::lock_guard guard(mutex_);
    target = notifier_;
  }
  if (target)
    target(message);
}

std::shared_ptr<TarselClientController> TarselSessionController::loop() const {
  std::lock_guard guard(mutex_);
  return loop_.lock();
}

TarselSessionController::SessionInitiation TarselSessionController::initiation() const {
  std::lock_guard guard(mutex_);
  return initiation_;
}

bool TarselSessionController::holdsAwake() const {
  std::lock_guard guard(mutex_);
  return holding_;
}

std::optional<std::string> TarselSessionController::storedCode() const {
  return dependencies_.storage ? dependencies_.storage->get(StorageKey::sessionCode) : std::nullopt;
}

void TarselSessionController::removeSessionCode() {
  if (dependencies_.storage)
    dependencies_.storage->remove(StorageKey::sessionCode);
}

void TarselSessionController::setStartingSession(bool value) {
  std::lock_guard guard(mutex_);
  initiation_.startingSession = value;
}

void TarselSessionController::postState(SocketStatus state) {
  if (auto target = loop())
    target->postFeedback(Feedback{Feedback::SupportAppStateChanged{state}});
}

void TarselSessionController::subscribeStartStatus(std::optional<Json> request) {
  if (!dependencies_.interprocessCommunication)
    return;
  std::weak_ptr<TarselSessionController> weak = weak_from_this();
  dependencies_.interprocessCommunication->subscribe(
      orvanta::InterProcessMessageName::sessionStartCompletedStatus,
      [weak, request = std::move(request)](const orvanta::InterProcessPayload& payload) {
        if (auto self = weak.lock())
          self->handleSessionStartStatus(payload, request);
      });
}

// ---- requests

void TarselSessionController::handleInitializeSession(const Json& payload) {
  subscribeStartStatus(payload);
  auto& socket = dependencies_.socket;
  const auto mode = dependencies_.storage ? dependencies_.storage->get(StorageKey::authMode) : std::nullopt;
  const bool passwordStored = dependencies_.storage && dependencies_.storage->get(StorageKey::password);
  switch (rules::authCheck(mode, passwordStored)) {
    case rules::AuthCheck::refuse:
      tarselSessionControllerLogger().error(
          kTarselSessionControllerComponent,
          "Session request refused: the agent's authentication mode is not usable");
      if (socket)
        socket->emitAuthValidation(payload, 400);
      return;
    case rules::AuthCheck::none:
      if (auto code = textField(payload, "sessionCode"))
        accept(payload, *code);
      return;
    case rules::AuthCheck::password:
      break;
  }
  std::optional<std::string> token;
  if (auto auth = payload.find("authData"); auth != payload.end() && auth->is_object())
    token = textField(*auth, "password");
  if (!token || !dependencies_.getServerTime)
    return;
  auto self = shared_from_this();
  dependencies_.getServerTime([self, payload, token = *token](std::optional<GetServerTimeResponse> answer,
                                                              std::optional<orvanta::TransportError>,
                                                              std::optional<nlohmann::json>) {
    auto& socket = self->dependencies_.socket;
    if (!answer) {
      if (socket)
        socket->emitAuthValidation(payload, 400);
      return;
    }
    const double serverTime = static_cast<double>(answer->unixtime) / 1000.0;
    const double ownTime =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (std::abs(serverTime - ownTime) > 3600)
      tarselSessionControllerLogger().warning(kTarselSessionControllerComponent,
                                              "The service's clock is more than an hour off ours");
    const std::string stored =
        self->dependencies_.storage
            ? self->dependencies_.storage->getDecrypted(StorageKey::password).value_or("")
            : std::string();
    const bool valid =
        self->dependencies_.verifyPassword && self->dependencies_.verifyPassword(stored, token, serverTime);
    if (!valid) {
      tarselSessionControllerLogger().error(
          kTarselSessionControllerComponent,
          "Won't send initiateSupportSession as password validation failed");
      if (socket)
        socket->emitAuthValidation(payload, 400);
      return;
    }
    auto code = textField(payload, "sessionCode");
    if (!code)
      return;
    self->setStartingSession(false);
    self->accept(payload, *code);
  });
}

void TarselSessionController::accept(const Json& request, const std::string& code) {
  auto& socket = dependencies_.socket;
  if (!rules::acceptableSessionCode(code)) {
    tarselSessionControllerLogger().warning(
        kTarselSessionControllerComponent,
        "Session request refused: the session code is empty, too long or not text");
    if (socket)
      socket->emitAuthValidation(request, 400);
    return;
  }
  tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                       "Got initiateSupportSession from Tarsel: " + masked(code));
  if (socket)
    socket->emitAuthValidation(request, 200);
  decide(request, code);
}

void TarselSessionController::decide(const Json& request, const std::string& code) {
  auto target = loop();
  const auto model = target ? target->model() : TarselClientModel{};
  auto& storage = dependencies_.storage;
  if (model.policyOverride)
    tarselSessionControllerLogger().info(
        kTarselSessionControllerComponent,
        "Tarsel policy override from command line: " + std::string(rawValue(*model.policyOverride)));
  const auto settings = rules::chooseSettings(
      model.policyOverride, request, storage ? storage->get(StorageKey::sessionTimeout) : std::nullopt,
      storage ? storage->get(StorageKey::sessionAutoDetectThreshold) : std::nullopt);
  if (storage) {
    storage->set(settings.policyText, StorageKey::sessionPromptPolicy);
    storage->set(std::to_string(settings.consentTimeout), StorageKey::sessionTimeout);
    storage->set(std::to_string(settings.presenceThreshold), StorageKey::sessionAutoDetectThreshold);
  }
  tarselSessionControllerLogger().info(
      kTarselSessionControllerComponent,
      "Tarsel initialize-session policy=" + settings.policyText +
          ", timeout=" + std::to_string(settings.consentTimeout) +
          ", autoDetectThreshold=" + std::to_string(settings.presenceThreshold));
  platform::presence::UserPresenceState presence;
  if (settings.policy != SessionPromptPolicy::neverPrompt && dependencies_.presence)
    presence = dependencies_.presence->currentState();
  const auto decision = rules::decide(settings.policy, presence, settings.presenceThreshold);
  auto& socket = dependencies_.socket;
  const auto launch = [&](bool unattended) {
    if (target)
      target->handOver(Feedback{Feedback::WillLaunchSupportSession{unattended}});
    launchSupportApp(code, unattended, request);
  };
  switch (decision) {
    case rules::SessionDecision::launchUnattended:
      launch(true);
      return;
    case rules::SessionDecision::launchUnattendedUserAway:
      if (socket)
        socket->emitAttendedConsent(AttendedConsentStatus::userNotPresent);
      launch(true);
      return;
    case rules::SessionDecision::launchAttended:
      launch(false);
      return;
    case rules::SessionDecision::refuseNobodyLoggedIn:
      tarselSessionControllerLogger().warning(
          kTarselSessionControllerComponent,
          "Tarsel initialize-session: AlwaysPrompt but no logged in user – returning attended-consent "
          "status.");
      removeSessionCode();
      if (socket)
        socket->emitAttendedConsent(AttendedConsentStatus::userNotPresent);
      return;
  }
}

// ---- launch

void TarselSessionController::launchSupportApp(const std::string& code,
                                               bool unattended,
                                               const Json& request) {
  std::shared_ptr<LaunchedProcess> previous;
  {
    std::lock_guard guard(mutex_);
    if (initiation_.startingSession && initiation_.startSessionWaitTimeout <= 1) {
      // The pending launch keeps its own code.
      ++initiation_.startSessionWaitTimeout;
      tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                           "Tarsel already starting session. Skipping...");
      return;
    }
    previous = initiation_.process;
    initiation_.startingSession = true;
    initiation_.startSessionWaitTimeout = 0;
    initiation_.isAttended = !unattended;
  }
  // Only the copy we started is ended; the launch does not wait for it.
  if (previous && previous->isRunning())
    previous->terminate();
  auto target = loop();
  const bool hideUI = unattended && (!target || target->model().hideUI);
  tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                       "Starting support session: " + masked(code));
  if (dependencies_.displayWake)
    dependencies_.displayWake->wakeDisplay();
  const auto timeout = rules::launchConsentTimeout(
      dependencies_.storage ? dependencies_.storage->get(StorageKey::sessionTimeout) : std::nullopt);
  const auto arguments =
      rules::launchArguments(unattended, hideUI, timeout,
                             rules::launchesPrelogin(dependencies_.ownArgumentsHavePrelogin,
                                                     dependencies_.runsAsRoot, dependencies_.isServiceRun));
  std::variant<std::shared_ptr<LaunchedProcess>, std::string> started = std::string("no launcher");
  if (dependencies_.launcher)
    started = dependencies_.launcher->launch(arguments, code);
  if (auto* process = std::get_if<std::shared_ptr<LaunchedProcess>>(&started)) {
    std::lock_guard guard(mutex_);
    initiation_.process = *process;
  } else {
    tarselSessionControllerLogger().error(kTarselSessionControllerComponent,
                                          "Failed to launch Support app: " + std::get<std::string>(started));
    if (unattended && request.is_object() && request.contains("apConnectionId") && dependencies_.socket)
      dependencies_.socket->emitAuthValidation(request, 500);
    setStartingSession(false);
  }
  if (dependencies_.storage)
    dependencies_.storage->set(code, StorageKey::sessionCode);
}

bool TarselSessionController::isSupportRunning() {
  std::shared_ptr<LaunchedProcess> process;
  {
    std::lock_guard guard(mutex_);
    process = initiation_.process;
  }
  if (process) {
    const bool running = process->isRunning();
    tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                         "isSupportRunning: Process pid=" + std::to_string(process->pid()) +
                                             " isRunning=" + (running ? "true" : "false"));
    if (running)
      return true;
  } else {
    tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                         "isSupportRunning: No stored process reference");
  }
  if (!dependencies_.launcher)
    return false;
  const auto copies = dependencies_.launcher->runningCopies();
  tarselSessionControllerLogger().info(
      kTarselSessionControllerComponent,
      "isSupportRunning: found " + std::to_string(copies) + " running support client(s)");
  return copies > 0;
}

// ---- monitoring

void TarselSessionController::startMonitoring() {
  {
    std::lock_guard guard(mutex_);
    if (!holding_) {
      holding_ = true;
      const std::string reason(kHoldReason);
      if (dependencies_.sleepInhibitor)
        sleepHold_ = dependencies_.sleepInhibitor->hold(reason);
      if (dependencies_.displayWake)
        displayHold_ = dependencies_.displayWake->holdDisplay(reason);
    }
  }
  tarselSessionControllerLogger().info(kTarselSessionControllerComponent, "Start monitoring Support Session");
  subscribeStartStatus(std::nullopt);
  std::weak_ptr<TarselSessionController> weak = weak_from_this();
  auto poll = orvanta::RepeatingTimer::start(
      dependencies_.scheduler,
      std::chrono::duration_cast<orvanta::Scheduler::Duration>(std::chrono::duration<double>(kPollSeconds)),
      [weak] {
        if (auto self = weak.lock())
          self->checkSupportSession();
      });
  std::shared_ptr<orvanta::RepeatingTimer> previous;
  {
    std::lock_guard guard(mutex_);
    previous = std::exchange(poll_, poll);
  }
  if (previous)
    previous->cancel();
  // The first poll does not wait 10 s.
  dependencies_.scheduler->schedule(orvanta::Scheduler::Duration::zero(), [weak] {
    if (auto self = weak.lock())
      self->checkSupportSession();
  });
}

void TarselSessionController::stopMonitoring() {
  tarselSessionControllerLogger().info(kTarselSessionControllerComponent, "Stop monitoring Support Session");
  std::shared_ptr<orvanta::RepeatingTimer> poll;
  {
    std::lock_guard guard(mutex_);
    poll = std::move(poll_);
  }
  if (poll)
    poll->cancel();
}

void TarselSessionController::releasePowerAssertions() {
  std::unique_ptr<platform::awake::AwakeHold> sleep;
  std::unique_ptr<platform::awake::AwakeHold> display;
  std::lock_guard guard(mutex_);
  sleep = std::move(sleepHold_);
  display = std::move(displayHold_);
  holding_ = false;
}

void TarselSessionController::checkSupportSession() {
  if (isSupportRunning()) {
    postState(SocketStatus::running);
  } else {
    setStartingSession(false);
    postState(SocketStatus::notrunning);
  }
  if (storedCode() && dependencies_.interprocessCommunication)
    dependencies_.interprocessCommunication->post(orvanta::InterProcessMessageName::sessionStateRequest, {});
}

// ---- the support client's messages

void TarselSessionController::handleSessionStateResponse(const orvanta::InterProcessPayload& payload) {
  tarselSessionControllerLogger().debug(kTarselSessionControllerComponent,
                                        "RPC: Tarsel received sessionStateResponse");
  auto report = SupportAppState::fromMessage(payload);
  if (!report)
    return;
  const auto code = storedCode();
  auto target = loop();
  if (!code || (target && target->model().supportAppState == SocketStatus::sessionEnded)) {
    tarselSessionControllerLogger().debug(kTarselSessionControllerComponent,
                                          "Ignoring sessionStateResponse — no active Tarsel session");
    return;
  }
  const auto outcome = rules::classifyStateReport(*report, *code);
  if (outcome.infoLine)
    tarselSessionControllerLogger().info(kTarselSessionControllerComponent, *outcome.infoLine);
  if (outcome.warningLine)
    tarselSessionControllerLogger().warning(kTarselSessionControllerComponent, *outcome.warningLine);
  if (outcome.removeCode)
    removeSessionCode();
  if (outcome.post)
    postState(*outcome.post);
  if (outcome.notice)
    notify("Could not start stream. " + report->description());
}

void TarselSessionController::handleSessionEnded(const orvanta::InterProcessPayload&) {
  tarselSessionControllerLogger().info(kTarselSessionControllerComponent, "RPC: PKG reported session ended");
  setStartingSession(false);
  removeSessionCode();
  postState(SocketStatus::sessionEnded);
}

void TarselSessionController::handleSessionStartStatus(const orvanta::InterProcessPayload& payload,
                                                       const std::optional<Json>& request) {
  bool attended = false;
  {
    std::lock_guard guard(mutex_);
    attended = initiation_.isAttended;
  }
  const auto outcome = rules::classifyStartStatus(attended, payload, request.has_value());
  if (!outcome) {
    tarselSessionControllerLogger().warning(kTarselSessionControllerComponent,
                                            "Session start status without an integer status; ignored");
    return;
  }
  const auto status = payload.find("status");
  tarselSessionControllerLogger().info(
      kTarselSessionControllerComponent,
      "Received session start status from Support app: " + std::to_string(std::get<int64_t>(status->second)));
  auto& socket = dependencies_.socket;
  if (outcome->endSession) {
    removeSessionCode();
    postState(SocketStatus::sessionEnded);
  }
  if (outcome->notice)
    notify(*outcome->notice);
  if (outcome->consentReply && socket)
    socket->emitAttendedConsent(*outcome->consentReply);
  if (outcome->authValidationCode && request && socket)
    socket->emitAuthValidation(*request, *outcome->authValidationCode);
  setStartingSession(false);
}

// ---- recovery

void TarselSessionController::supportAppStateChanged(SocketStatus state) {
  auto target = loop();
  const bool connected = target && target->model().stateDescription() == "connected";
  const auto code = storedCode();
  if (!rules::startsRecovery(state, connected, code.has_value()))
    return;
  tarselSessionControllerLogger().debug(
      kTarselSessionControllerComponent,
      "RPC: Tarsel got support app state: " + std::string(description(state)));
  tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                       "Tarsel: Trying to recover session: " + masked(*code));
  if (!dependencies_.getSessionDetails)
    return;
  std::weak_ptr<TarselSessionController> weak = weak_from_this();
  dependencies_.getSessionDetails(
      *code,
      [weak, asked = *code](std::optional<GetSessionDetailsResponse> answer,
                            std::optional<orvanta::TransportError> error, std::optional<nlohmann::json>) {
        if (auto self = weak.lock())
          self->recoverSession(asked, std::move(answer), std::move(error));
      });
}

void TarselSessionController::recoverSession(const std::string& code,
                                             std::optional<GetSessionDetailsResponse> answer,
                                             std::optional<orvanta::TransportError> error) {
  const auto stored = storedCode();
  switch (rules::recoveryAction(code, stored, answer.has_value(), error)) {
    case rules::RecoveryAction::skipNewerSession:
      tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                           "Skipping recovery for " + masked(code) + " — newer session " +
                                               masked(stored.value_or("")) + " is active");
      return;
    case rules::RecoveryAction::forgetClosedSession:
      tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                           "Discovered by http that " + masked(code) + " is closed");
      removeSessionCode();
      return;
    case rules::RecoveryAction::keep:
      return;
    case rules::RecoveryAction::relaunch:
      break;
  }
  tarselSessionControllerLogger().info(kTarselSessionControllerComponent,
                                       "Discovered by http that " + masked(code) + " is still valid");
  Json request = Json::object();
  auto& storage = dependencies_.storage;
  if (storage) {
    if (auto policy = storage->get(StorageKey::sessionPromptPolicy))
      request["sessionPromptPolicy"] = *policy;
    if (auto timeout = rules::storedInteger(storage->get(StorageKey::sessionTimeout)))
      request["timeoutDurationSeconds"] = *timeout;
    if (auto threshold = rules::storedInteger(storage->get(StorageKey::sessionAutoDetectThreshold)))
      request["autoDetectThresholdSeconds"] = *threshold;
  }
  decide(request, code);
}

}  // namespace tarsel
