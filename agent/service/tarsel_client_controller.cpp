#include "agent/service/tarsel_client_controller.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <utility>

#include "agent/service/awake_network_manager.h"
#include "agent/service/storage_key.h"
#include "agent/service/tarsel_socket_messages.h"
#include "agent/service/tarsel_support_session.h"
#include "agent/service/the_storage_service.h"
#include "base/hex.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/logging/logging.h"

namespace tarsel {
namespace {

using Effect = TarselClientEffect;
using Feedback = TarselClientEffectsFeedbackEvent;
using platform::socketio::SocketIoStatus;

orvanta::ApplicationLogger& tarselClientControllerLogger() {
  return orvanta::Logging::shared().logger();
}

constexpr std::string_view kTarselClientControllerComponent = TarselClientController::kComponent;

std::string trimmed(const std::string& text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(text.begin(), text.end(), blank);
  auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return begin < end ? std::string(begin, end) : std::string();
}

orvanta::Scheduler::Duration seconds(double value) {
  return std::chrono::duration_cast<orvanta::Scheduler::Duration>(std::chrono::duration<double>(value));
}

}  // namespace

TarselClientController::TarselClientController(ConstructionKey key, Dependencies dependencies)
    : ControllerWithEventHandlers(key), dependencies_(std::move(dependencies)) {
  if (!dependencies_.scheduler)
    dependencies_.scheduler = orvanta::Scheduler::system();
  if (!dependencies_.newUuid)
    dependencies_.newUuid = &TarselClientController::randomUuid;
}

TarselClientController::~TarselClientController() {
  cancelKeepAliveTimer();
  std::lock_guard guard(timerLock_);
  retryTimer_.cancel();
}

std::string TarselClientController::randomUuid() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<int> nibble(0, 15);
  std::string text;
  for (int i = 0; i < 32; ++i) {
    int value = nibble(engine);
    if (i == 12)
      value = 4;  // version 4
    if (i == 16)
      value = 8 | (value & 3);  // the variant
    if (i == 8 || i == 12 || i == 16 || i == 20)
      text.push_back('-');
    text.push_back(orvanta::hexDigit(static_cast<unsigned>(value), orvanta::HexCase::upper));
  }
  return text;
}

TarselClientFacts TarselClientController::facts() const {
  TarselClientFacts facts;
  if (dependencies_.storage) {
    facts.sessionCodeStored = dependencies_.storage->get(StorageKey::sessionCode).has_value();
    facts.groupKey = dependencies_.storage->get(StorageKey::groupKey);
  }
  return facts;
}

TarselClientController::Result TarselClientController::updateForUserEvent(
    const TarselClientModel& model,
    const TarselClientUserEvent& event) {
  return reduceTarselClient(model, Event(event), facts());
}

TarselClientController::Result TarselClientController::updateForFeedbackEvent(const TarselClientModel& model,
                                                                              const Feedback& event) {
  return reduceTarselClient(model, Event(event), facts());
}

TarselClientController::Result TarselClientController::updateForExternalEvent(
    const TarselClientModel& model,
    const TarselClientExternalEvent& event) {
  return reduceTarselClient(model, Event(event), facts());
}

void TarselClientController::start() {
  auto self = weakSelf<TarselClientController>();
  if (auto socket = dependencies_.socket) {
    socket->setEventDelegate(self);
    socket->setDelegate(self);
    socket->setResetWhenConnectingIndefinitely(12);
  }
  modelPublisher()
      .sink([](const TarselClientModel& model) {
        tarselClientControllerLogger().debug(
            kTarselClientControllerComponent,
            "RPC: Tarsel state update: " + model.stateDescription() +
                ", supportAppState: " + std::string(description(model.supportAppState)));
      })
      .store(cancellables_);
  if (auto session = dependencies_.supportSession) {
    std::weak_ptr<TarselSupportSession> weakSession = session;
    modelPublisher()
        .map([](const TarselClientModel& model) { return model.supportAppState; })
        .removeDuplicates()
        .sink([weakSession](TarselClientModel::SupportAppStatus state) {
          if (auto target = weakSession.lock())
            target->supportAppStateChanged(state);
        })
        .store(cancellables_);
  }
  tarselClientControllerLogger().debug(kTarselClientControllerComponent,
                                       "RPC: Tarsel subscribed for sessionStateResponse");
  // The session code is a secret: only whether one is stored reaches the log.
  tarselClientControllerLogger().debug(
      kTarselClientControllerComponent,
      std::string("RPC: local session code is: ") + (facts().sessionCodeStored ? "<stored>" : "nil"));
  if (auto ipc = dependencies_.interprocessCommunication) {
    std::weak_ptr<TarselSupportSession> weakSession = dependencies_.supportSession;
    ipc->subscribe(orvanta::InterProcessMessageName::sessionStateResponse,
                   [weakSession](const orvanta::InterProcessPayload& payload) {
                     if (auto target = weakSession.lock())
                       target->handleSessionStateResponse(payload);
                   });
    ipc->subscribe(orvanta::InterProcessMessageName::sessionEnded,
                   [weakSession](const orvanta::InterProcessPayload& payload) {
                     if (auto target = weakSession.lock())
                       target->handleSessionEnded(payload);
                   });
    ipc->subscribe(orvanta::InterProcessMessageName::pkgUIModeRequest, [self](const auto&) {
      if (auto loop = self.lock())
        loop->postFeedback(Feedback{Feedback::PkgUIModeRequest{}});
    });
    ipc->subscribe(orvanta::InterProcessMessageName::userClosedMainWindow, [self](const auto&) {
      if (auto loop = self.lock())
        loop->postFeedback(Feedback{Feedback::SupportUserClosedMainWindow{}});
    });
  }
  postFeedback(Feedback{Feedback::LoadPersistedHideUIPreference{}});
}

void TarselClientController::stop() {
  cancelKeepAliveTimer();
  {
    std::lock_guard guard(timerLock_);
    retryTimer_.cancel();
  }
  ControllerWithEventHandlers::stop();
}

void TarselClientController::postFeedback(Feedback event) {
  dispatchEvent(Event(std::move(event)));
}

void TarselClientController::handOver(Feedback event) {
  dispatchEventSync(Event(std::move(event)));
}

orvanta::EffectRouter<TarselClientEffect> TarselClientController::effectRouter() {
  orvanta::EffectRouter<TarselClientEffect> router;
  auto weak = weakSelf<TarselClientController>();
  const auto with = [weak](auto body) {
    return [weak, body](const auto& effect) {
      if (auto self = weak.lock())
        body(*self, effect);
    };
  };
  router.on<Effect::ValidateGroupKey>(with(
      [](TarselClientController& self, const Effect::ValidateGroupKey& e) { self.validateGroupKey(e.key); }));
  router.on<Effect::PersistHideUIPreference>(
      with([](TarselClientController& self, const Effect::PersistHideUIPreference& e) {
        self.persistHideUIPreference(e.hideUI);
      }));
  router.on<Effect::SendPkgUIModeVisibility>(
      with([](TarselClientController& self, const Effect::SendPkgUIModeVisibility& e) {
        self.sendPkgUIModeVisibility(e.showUI);
      }));
  router.on<Effect::Connect>(with([](TarselClientController& self, const Effect::Connect&) {
    if (self.dependencies_.socket)
      self.dependencies_.socket->start();
  }));
  router.on<Effect::StartHandshake>(
      with([](TarselClientController& self, const Effect::StartHandshake&) { self.startHandshake(); }));
  router.on<Effect::SendKeepAlive>(with([](TarselClientController& self, const Effect::SendKeepAlive&) {
    if (self.dependencies_.socket)
      self.dependencies_.socket->emitKeepAlive();
  }));
  router.on<Effect::StartMonitoringSupportSession>(
      with([](TarselClientController& self, const Effect::StartMonitoringSupportSession&) {
        if (self.dependencies_.supportSession)
          self.dependencies_.supportSession->startMonitoring();
      }));
  router.on<Effect::StopMonitoringSupportSession>(
      with([](TarselClientController& self, const Effect::StopMonitoringSupportSession&) {
        if (self.dependencies_.supportSession)
          self.dependencies_.supportSession->stopMonitoring();
      }));
  router.on<Effect::LoadHideUIPreferenceFromStorage>(
      with([](TarselClientController& self, const Effect::LoadHideUIPreferenceFromStorage&) {
        self.loadHideUIPreference();
      }));
  router.on<Effect::ClearPersistedSessionCode>(
      with([](TarselClientController& self, const Effect::ClearPersistedSessionCode&) {
        self.clearPersistedSessionCode();
      }));
  router.on<Effect::StartKeepAliveTimer>(with(
      [](TarselClientController& self, const Effect::StartKeepAliveTimer&) { self.startKeepAliveTimer(); }));
  router.on<Effect::CancelKeepAliveTimer>(
      with([](TarselClientController& self, const Effect::CancelKeepAliveTimer&) {
        self.cancelKeepAliveTimer();
      }));
  router.on<Effect::ReleasePowerAssertions>(
      with([](TarselClientController& self, const Effect::ReleasePowerAssertions&) {
        if (self.dependencies_.supportSession)
          self.dependencies_.supportSession->releasePowerAssertions();
      }));
  router.on<Effect::RetryGroupKeyValidation>(
      with([](TarselClientController& self, const Effect::RetryGroupKeyValidation& e) {
        if (e.networkRestored)
          tarselClientControllerLogger().info(kTarselClientControllerComponent,
                                              "Network restored - retrying group key validation");
        self.dispatchEventSync(Event(TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{e.key}}));
      }));
  return router;
}

void TarselClientController::validateGroupKey(const std::string& typed) {
  const std::string key = trimmed(typed);
  tarselClientControllerLogger().debug(kTarselClientControllerComponent, "Validate group key: ");
  if (dependencies_.storage)
    dependencies_.storage->set(key, StorageKey::groupKey);
  if (!dependencies_.validateOrgKey)
    return;
  auto weak = weakSelf<TarselClientController>();
  dependencies_.validateOrgKey(
      key, [weak](std::optional<ValidateOrgKeyResponse> answer, std::optional<orvanta::TransportError> error,
                  std::optional<nlohmann::json>) {
        auto self = weak.lock();
        if (!self)
          return;
        if (answer) {
          tarselClientControllerLogger().debug(kTarselClientControllerComponent,
                                               "Validate group got repsponse: id " +
                                                   std::to_string(answer->id) + ", organization " +
                                                   std::to_string(answer->organizationId));
          if (self->dependencies_.setUpdaterGroupId)
            self->dependencies_.setUpdaterGroupId(std::to_string(answer->id));
          {
            std::lock_guard guard(self->timerLock_);
            self->retryTimer_.cancel();
            self->nextRetrySeconds_ = kFirstRetrySeconds;
          }
          self->handOver(
              Feedback{Feedback::GroupKeyValidationSucceed{{answer->userName, answer->organizationId}}});
          return;
        }
        self->handleValidationFailure(error);
      });
}

void TarselClientController::handleValidationFailure(const std::optional<orvanta::TransportError>& error) {
  const auto failure = classifyGroupKeyFailure(error);
  tarselClientControllerLogger().warning(
      kTarselClientControllerComponent,
      "Validate group key error: " + failure.description + ", code: " + std::to_string(failure.code));
  if (failure.warning)
    tarselClientControllerLogger().warning(kTarselClientControllerComponent, *failure.warning);
  if (failure.removeKey && dependencies_.storage)
    dependencies_.storage->remove(StorageKey::groupKey);
  if (failure.retryLater)
    scheduleValidationRetry();
  if (failure.markInvalid)
    handOver(Feedback{Feedback::GroupKeyValidationFailed{}});
}

void TarselClientController::scheduleValidationRetry() {
  auto weak = weakSelf<TarselClientController>();
  std::lock_guard guard(timerLock_);
  const double delay = nextRetrySeconds_;
  nextRetrySeconds_ = std::min(nextRetrySeconds_ * 2, kLastRetrySeconds);
  retryTimer_.cancel();
  retryTimer_ = dependencies_.scheduler->schedule(seconds(delay), [weak] {
    auto self = weak.lock();
    if (!self)
      return;
    // Only a key that is still stored and not yet accepted is tried again.
    auto key = self->facts().groupKey;
    const auto model = self->model();
    if (!key || std::holds_alternative<TarselClientModel::GroupKeyState::ValidatedGroupKey>(
                    model.groupKeyState.value))
      return;
    self->dispatchEvent(Event(TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{*key}}));
  });
}

void TarselClientController::startKeepAliveTimer() {
  std::lock_guard guard(timerLock_);
  if (keepAliveTimer_)
    return;
  std::weak_ptr<TarselSocketService> socket = dependencies_.socket;
  auto weak = weakSelf<TarselClientController>();
  keepAliveTimer_ = orvanta::RepeatingTimer::start(dependencies_.scheduler,
                                                   seconds(kKeepAliveIntervalSeconds), [weak, socket] {
                                                     if (!weak.lock())
                                                       return;
                                                     if (auto target = socket.lock())
                                                       target->emitKeepAlive();
                                                   });
}

void TarselClientController::cancelKeepAliveTimer() {
  std::shared_ptr<orvanta::RepeatingTimer> timer;
  {
    std::lock_guard guard(timerLock_);
    timer = std::move(keepAliveTimer_);
  }
  if (timer)
    timer->cancel();
}

void TarselClientController::startHandshake() {
  if (dependencies_.storage && !dependencies_.storage->get(StorageKey::uuid))
    dependencies_.storage->set(dependencies_.newUuid(), StorageKey::uuid);
  if (dependencies_.socket)
    dependencies_.socket->emitHandshake(dependencies_.deviceSignature ? dependencies_.deviceSignature() : "");
}

void TarselClientController::persistHideUIPreference(bool hideUI) {
  if (dependencies_.storage)
    dependencies_.storage->set(hideUI ? "true" : "false", StorageKey::hideUI);
}

void TarselClientController::sendPkgUIModeVisibility(bool showUI) {
  if (dependencies_.interprocessCommunication)
    dependencies_.interprocessCommunication->post(showUI ? orvanta::InterProcessMessageName::showUIRequest
                                                         : orvanta::InterProcessMessageName::hideUIRequest,
                                                  {});
}

void TarselClientController::loadHideUIPreference() {
  const auto stored = dependencies_.storage ? dependencies_.storage->get(StorageKey::hideUI) : std::nullopt;
  postFeedback(Feedback{Feedback::HideUIPreferenceLoaded{stored == std::optional<std::string>("true")}});
}

void TarselClientController::clearPersistedSessionCode() {
  if (dependencies_.storage)
    dependencies_.storage->remove(StorageKey::sessionCode);
}

void TarselClientController::socketStatusChanged(SocketIoStatus status) {
  postFeedback(Feedback{Feedback::SocketStateChanged{status}});
}

void TarselClientController::socketForceEndSession(TarselSocketDisconnectReason reason) {
  if (dependencies_.supportSession)
    dependencies_.supportSession->releasePowerAssertions();
  tarselClientControllerLogger().info(
      kTarselClientControllerComponent,
      "Sending end session request to Support app because of socketForceEndSession: " +
          std::string(caseName(reason)));
  handOver(Feedback{Feedback::DidDisconnect{reason}});
  if (dependencies_.interprocessCommunication)
    dependencies_.interprocessCommunication->post(orvanta::InterProcessMessageName::endSessionRequest, {});
}

void TarselClientController::handleSocketAction(TarselSocketAction action, const Json& payload) {
  switch (action) {
    case TarselSocketAction::handshakeResponse:
      handleHandshakeResponse(payload);
      return;
    case TarselSocketAction::initializeSession:
      if (dependencies_.supportSession)
        dependencies_.supportSession->handleInitializeSession(payload);
      return;
    case TarselSocketAction::requestPubkey:
      handleRequestPubkey(payload);
      return;
    case TarselSocketAction::setField:
      if (dependencies_.socket)
        dependencies_.socket->handleSetField(payload);
      return;
    case TarselSocketAction::keepaliveResponse:
      handleKeepAliveResponse(payload);
      return;
    case TarselSocketAction::connectionCheck:
      if (dependencies_.socket)
        dependencies_.socket->emitConnectionCheckResponse(payload);
      return;
    case TarselSocketAction::sendWake:
      if (dependencies_.socket)
        dependencies_.socket->sendWake(payload);
      return;
  }
}

void TarselClientController::handleHandshakeResponse(const Json& payload) {
  using Code = TarselSocketHandshakeErrorCode;
  const auto code = integerCode(payload);
  if (!code)
    return;
  if (*code == 200) {
    handOver(Feedback{Feedback::DidCompleteHandshake{}});
    return;
  }
  const auto failure = handshakeErrorCode(*code);
  if (!failure)
    return;
  switch (*failure) {
    case Code::conflict:
      // The next handshake presents a new identifier.
      if (dependencies_.storage)
        dependencies_.storage->set(dependencies_.newUuid(), StorageKey::uuid);
      postFeedback(Feedback{Feedback::DidFailHandshake{{"Conflicting clients", Code::conflict}}});
      return;
    case Code::badRequest:
      postFeedback(Feedback{Feedback::DidFailHandshake{
          {"Communication with server failed due to bad reqeust", Code::badRequest}}});
      return;
    case Code::authorizationFailed:
      postFeedback(Feedback{Feedback::DidFailHandshake{{"Authorization failed", Code::authorizationFailed}}});
      return;
  }
}

void TarselClientController::handleKeepAliveResponse(const Json& payload) {
  if (integerCode(payload) == std::optional<int64_t>(200))
    return;
  tarselClientControllerLogger().warning(kTarselClientControllerComponent,
                                         std::string(rawValue(TarselSocketDisconnectReason::keepAliveError)));
  postFeedback(Feedback{Feedback::DidDisconnect{TarselSocketDisconnectReason::keepAliveError}});
}

void TarselClientController::handleRequestPubkey(const Json& payload) {
  auto key = dependencies_.generateKeyPair ? dependencies_.generateKeyPair() : std::nullopt;
  if (!key)
    return;
  const auto id = textField(payload, "apConnectionId").value_or(std::string());
  if (dependencies_.socket)
    dependencies_.socket->emitChallengeSetPubkey(*key, id);
}

void TarselClientController::installAwakeCallbacks(AwakeNetworkManager& manager) {
  auto weak = weakSelf<TarselClientController>();
  std::weak_ptr<TarselSocketService> socket = dependencies_.socket;
  manager.setShouldAttemptSocketReconnect([weak, socket] {
    if (!weak.lock())
      return false;
    auto target = socket.lock();
    const auto status = target ? target->socketStatus() : std::nullopt;
    return !status || *status != SocketIoStatus::connected;
  });
  // Wake and unlock hold the loop: the socket is reopened even while the loop winds down.
  auto self = std::static_pointer_cast<TarselClientController>(shared_from_this());
  auto reopen = [self, socket] {
    if (auto target = socket.lock())
      target->reopenTransport();
  };
  manager.setWakeCallback(reopen);
  manager.setUnlockCallback(reopen);
  manager.setSleepCallback([] {});
}

}  // namespace tarsel
