#include "agent/service/tarsel_client_reducer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarsel {

// Readable failures: the text form of the state plus the fields a row may change.
void PrintTo(const TarselClientModel& model, std::ostream* out) {
  *out << "{state " << model.stateDescription() << ", groupKeyState " << model.groupKeyState.value.index()
       << ", support " << description(model.supportAppState) << ", socket "
       << platform::socketio::socketIoStatusName(model.socketState) << ", hideUI " << model.hideUI
       << ", launchMode " << (model.launchMode ? static_cast<int>(*model.launchMode) : -1) << ", override "
       << (model.policyOverride ? static_cast<int>(*model.policyOverride) : -1) << "}";
}
void PrintTo(const TarselClientEffect& effect, std::ostream* out) {
  *out << "effect#" << effect.value.index();
}

namespace {

using Model = TarselClientModel;
using Effect = TarselClientEffect;
using U = TarselClientUserEvent;
using F = TarselClientEffectsFeedbackEvent;
using X = TarselClientExternalEvent;
using Status = platform::socketio::SocketIoStatus;
using Support = TarselClientModel::SupportAppStatus;

struct Row {
  const char* name;
  Model model;
  TarselClientFacts facts;
  TarselClientEvent event;
  // None: the loop publishes nothing.
  std::optional<Model> next;
  std::vector<Effect> effects;
};

void expectRows(const std::vector<Row>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto result = reduceTarselClient(row.model, row.event, row.facts);
    EXPECT_EQ(result.model, row.next);
    EXPECT_EQ(result.effects, row.effects);
  }
}

Model with(std::function<void(Model&)> change) {
  Model model;
  change(model);
  return model;
}

const TarselClientFacts kNothingStored{};
const TarselClientFacts kCodeStored{true, std::nullopt};
const TarselClientFacts kKeyStored{false, std::string("GK-1")};

Model streaming(Model::LaunchMode mode, bool hideUI) {
  return with([&](Model& m) {
    m.supportAppState = Support::streaming;
    m.launchMode = mode;
    m.hideUI = hideUI;
  });
}

TEST(TarselClientReducerTest, UserEvents) {
  const Model fresh;
  expectRows({
      {"validateGroupKey starts a validation", fresh, kNothingStored, U{U::ValidateGroupKey{" key "}},
       with([](Model& m) { m.groupKeyState.value = Model::GroupKeyState::ValidatingGroupKey{}; }),
       {Effect{Effect::ValidateGroupKey{" key "}}}},
      {"setHideUI to the value it has publishes nothing", fresh, kNothingStored, U{U::SetHideUI{true}},
       std::nullopt, {}},
      {"setHideUI(false) without a stored code only stores", fresh, kNothingStored, U{U::SetHideUI{false}},
       with([](Model& m) { m.hideUI = false; }), {Effect{Effect::PersistHideUIPreference{false}}}},
      {"setHideUI(false) while an unattended session streams shows the window",
       streaming(Model::LaunchMode::unattended, true), kCodeStored, U{U::SetHideUI{false}},
       streaming(Model::LaunchMode::unattended, false),
       {Effect{Effect::PersistHideUIPreference{false}}, Effect{Effect::SendPkgUIModeVisibility{true}}}},
      {"setHideUI(true) while an unattended session streams hides it",
       streaming(Model::LaunchMode::unattended, false), kCodeStored, U{U::SetHideUI{true}},
       streaming(Model::LaunchMode::unattended, true),
       {Effect{Effect::PersistHideUIPreference{true}}, Effect{Effect::SendPkgUIModeVisibility{false}}}},
      {"an attended session keeps its window shown for either value",
       streaming(Model::LaunchMode::attended, false), kCodeStored, U{U::SetHideUI{true}},
       streaming(Model::LaunchMode::attended, true),
       {Effect{Effect::PersistHideUIPreference{true}}, Effect{Effect::SendPkgUIModeVisibility{true}}}},
      {"a stored code without an active session tells the support client nothing",
       with([](Model& m) { m.supportAppState = Support::notrunning; }), kCodeStored, U{U::SetHideUI{false}},
       with([](Model& m) {
         m.supportAppState = Support::notrunning;
         m.hideUI = false;
       }),
       {Effect{Effect::PersistHideUIPreference{false}}}},
      {"connect marks the state", fresh, kNothingStored, U{U::Connect{}},
       with([](Model& m) { m.state.value = Model::TarselClientState::Connecting{}; }), {}},
      {"showUI does nothing", fresh, kNothingStored, U{U::ShowUI{}}, std::nullopt, {}},
      {"syncFields sends a keepalive", fresh, kNothingStored, U{U::SyncFields{}}, std::nullopt,
       {Effect{Effect::SendKeepAlive{}}}},
  });
}

TEST(TarselClientReducerTest, SocketStatusesDriveStateAndTimer) {
  const Model connected = with([](Model& m) {
    m.state.value = Model::TarselClientState::Connected{};
    m.socketState = Status::connected;
  });
  const Model doingHandshake = with([](Model& m) {
    m.state.value = Model::TarselClientState::DoingHandshake{};
    m.socketState = Status::connected;
  });
  expectRows({
      {"connecting cancels the keepalive timer", connected, kNothingStored, F{F::SocketStateChanged{Status::connecting}},
       with([](Model& m) {
         m.state.value = Model::TarselClientState::Connecting{};
         m.socketState = Status::connecting;
       }),
       {Effect{Effect::CancelKeepAliveTimer{}}}},
      {"connected starts the timer, then the handshake", Model{}, kNothingStored,
       F{F::SocketStateChanged{Status::connected}}, doingHandshake,
       {Effect{Effect::StartKeepAliveTimer{}}, Effect{Effect::StartHandshake{}}}},
      {"a second connected asks for the timer again (its handler keeps the running one)", doingHandshake,
       kNothingStored, F{F::SocketStateChanged{Status::connected}}, doingHandshake,
       {Effect{Effect::StartKeepAliveTimer{}}, Effect{Effect::StartHandshake{}}}},
      {"disconnected keeps state, follows the status, stops the timer and the holds", connected, kNothingStored,
       F{F::SocketStateChanged{Status::disconnected}}, with([](Model& m) {
         m.state.value = Model::TarselClientState::Connected{};
         m.socketState = Status::disconnected;
       }),
       {Effect{Effect::CancelKeepAliveTimer{}}, Effect{Effect::ReleasePowerAssertions{}}}},
      {"not connected the same", connected, kNothingStored, F{F::SocketStateChanged{Status::notConnected}},
       with([](Model& m) {
         m.state.value = Model::TarselClientState::Connected{};
         m.socketState = Status::notConnected;
       }),
       {Effect{Effect::CancelKeepAliveTimer{}}, Effect{Effect::ReleasePowerAssertions{}}}},
      {"an accepted handshake connects, sends a keepalive and starts the monitoring", doingHandshake,
       kNothingStored, F{F::DidCompleteHandshake{}}, connected,
       {Effect{Effect::SendKeepAlive{}}, Effect{Effect::StartMonitoringSupportSession{}}}},
      {"a refused handshake only changes the state", doingHandshake, kNothingStored,
       F{F::DidFailHandshake{{"Conflicting clients", TarselSocketHandshakeErrorCode::conflict}}},
       with([](Model& m) {
         m.state.value = Model::TarselClientState::HandshakeFailed{
             {"Conflicting clients", TarselSocketHandshakeErrorCode::conflict}};
         m.socketState = Status::connected;
       }),
       {}},
      {"a forced disconnect changes nothing", connected, kNothingStored,
       F{F::DidDisconnect{TarselSocketDisconnectReason::keepAliveError}}, std::nullopt, {}},
  });
}

TEST(TarselClientReducerTest, GroupKeyAndPreferenceFeedback) {
  const Model validating =
      with([](Model& m) { m.groupKeyState.value = Model::GroupKeyState::ValidatingGroupKey{}; });
  expectRows({
      {"an accepted key connects", validating, kKeyStored, F{F::GroupKeyValidationSucceed{{"Ann", 42}}},
       with([](Model& m) { m.groupKeyState.value = Model::GroupKeyState::ValidatedGroupKey{{"Ann", 42}}; }),
       {Effect{Effect::Connect{}}}},
      {"a refused key is invalid", validating, kKeyStored, F{F::GroupKeyValidationFailed{}},
       with([](Model& m) { m.groupKeyState.value = Model::GroupKeyState::InvalidGroupKey{}; }), {}},
      {"the loaded preference replaces the start value", Model{}, kNothingStored,
       F{F::HideUIPreferenceLoaded{false}}, with([](Model& m) { m.hideUI = false; }), {}},
      {"the loop's start loads the preference", Model{}, kNothingStored, F{F::LoadPersistedHideUIPreference{}},
       std::nullopt, {Effect{Effect::LoadHideUIPreferenceFromStorage{}}}},
      {"the user closing the window hides it from now on", with([](Model& m) { m.hideUI = false; }),
       kNothingStored, F{F::SupportUserClosedMainWindow{}}, Model{}, {Effect{Effect::PersistHideUIPreference{true}}}},
      {"pkgUIModeRequest during an unattended session answers the preference",
       streaming(Model::LaunchMode::unattended, true), kCodeStored, F{F::PkgUIModeRequest{}}, std::nullopt,
       {Effect{Effect::SendPkgUIModeVisibility{false}}}},
      {"pkgUIModeRequest during an attended session shows", streaming(Model::LaunchMode::attended, true),
       kCodeStored, F{F::PkgUIModeRequest{}}, std::nullopt, {Effect{Effect::SendPkgUIModeVisibility{true}}}},
      {"pkgUIModeRequest without a stored code is ignored", streaming(Model::LaunchMode::attended, true),
       kNothingStored, F{F::PkgUIModeRequest{}}, std::nullopt, {}},
      {"an unattended launch shows the window unless it is hidden", with([](Model& m) { m.hideUI = false; }),
       kNothingStored, F{F::WillLaunchSupportSession{true}}, with([](Model& m) {
         m.hideUI = false;
         m.launchMode = Model::LaunchMode::unattended;
       }),
       {Effect{Effect::SendPkgUIModeVisibility{true}}}},
      {"an attended launch always shows it and resets the support state",
       with([](Model& m) { m.supportAppState = Support::sessionEnded; }), kNothingStored,
       F{F::WillLaunchSupportSession{false}}, with([](Model& m) { m.launchMode = Model::LaunchMode::attended; }),
       {Effect{Effect::SendPkgUIModeVisibility{true}}}},
  });
}

TEST(TarselClientReducerTest, SupportAppStates) {
  const Model ended = with([](Model& m) { m.supportAppState = Support::sessionEnded; });
  expectRows({
      {"not running after streaming ends the session", streaming(Model::LaunchMode::unattended, true),
       kCodeStored, F{F::SupportAppStateChanged{Support::notrunning}}, ended,
       {Effect{Effect::ClearPersistedSessionCode{}}}},
      {"not running after unknown is just not running", Model{}, kCodeStored,
       F{F::SupportAppStateChanged{Support::notrunning}},
       with([](Model& m) { m.supportAppState = Support::notrunning; }), {}},
      {"an ended session without a code ignores further reports", ended, kNothingStored,
       F{F::SupportAppStateChanged{Support::streaming}}, std::nullopt, {}},
      {"an ended session with a new code takes reports again", ended, kCodeStored,
       F{F::SupportAppStateChanged{Support::running}},
       with([](Model& m) { m.supportAppState = Support::running; }), {}},
      {"a reported end clears the launch mode and the code", streaming(Model::LaunchMode::attended, false),
       kCodeStored, F{F::SupportAppStateChanged{Support::sessionEnded}},
       with([](Model& m) {
         m.supportAppState = Support::sessionEnded;
         m.hideUI = false;
       }),
       {Effect{Effect::ClearPersistedSessionCode{}}}},
  });
}

TEST(TarselClientReducerTest, ExternalEvents) {
  const Model validating =
      with([](Model& m) { m.groupKeyState.value = Model::GroupKeyState::ValidatingGroupKey{}; });
  const Model connected = with([](Model& m) {
    m.groupKeyState.value = Model::GroupKeyState::ValidatedGroupKey{{"Ann", 1}};
    m.state.value = Model::TarselClientState::Connected{};
  });
  expectRows({
      {"a lost network does nothing", validating, kKeyStored, X{X::NetworkChanged{false}}, std::nullopt, {}},
      {"a restored network retries a pending validation", validating, kKeyStored, X{X::NetworkChanged{true}},
       std::nullopt, {Effect{Effect::RetryGroupKeyValidation{"GK-1", true}}}},
      {"a restored network at start validates the stored key", Model{}, kKeyStored, X{X::NetworkChanged{true}},
       std::nullopt, {Effect{Effect::RetryGroupKeyValidation{"GK-1", false}}}},
      {"no stored key: nothing", Model{}, kNothingStored, X{X::NetworkChanged{true}}, std::nullopt, {}},
      {"a connected agent does not validate again", connected, kKeyStored, X{X::NetworkChanged{true}},
       std::nullopt, {}},
      {"always-prompt shows the window", Model{}, kNothingStored,
       X{X::PolicyOverride{SessionPromptPolicy::alwaysPrompt}}, with([](Model& m) {
         m.policyOverride = SessionPromptPolicy::alwaysPrompt;
         m.hideUI = false;
       }),
       {Effect{Effect::PersistHideUIPreference{false}}}},
      {"auto-prompt only records the policy", Model{}, kNothingStored,
       X{X::PolicyOverride{SessionPromptPolicy::autoPrompt}},
       with([](Model& m) { m.policyOverride = SessionPromptPolicy::autoPrompt; }), {}},
      {"never-prompt hides the window", with([](Model& m) { m.hideUI = false; }), kNothingStored,
       X{X::PolicyOverride{SessionPromptPolicy::neverPrompt}},
       with([](Model& m) { m.policyOverride = SessionPromptPolicy::neverPrompt; }),
       {Effect{Effect::PersistHideUIPreference{true}}}},
  });
}

TEST(TarselClientReducerTest, GroupKeyFailures) {
  using orvanta::PlatformError;
  using orvanta::TransportError;
  struct Case {
    const char* name;
    std::optional<TransportError> error;
    int code;
    bool removeKey;
    bool markInvalid;
    bool retryLater;
    const char* warning;
  };
  const Case cases[] = {
      {"no error object", std::nullopt, -1, false, true, false,
       "Validation failed with no error object - marking as invalid to allow retry"},
      {"HTTP 401", TransportError::serverError(401), 401, true, true, false,
       "Server rejected group key with HTTP 401 - marking as invalid"},
      {"HTTP 404", TransportError::serverError(404), 404, true, true, false,
       "Server rejected group key with HTTP 404 - marking as invalid"},
      {"HTTP 408 keeps and retries", TransportError::serverError(408), 408, false, true, true,
       "Server answered HTTP 408 - keeping group key, will retry"},
      {"HTTP 429 keeps and retries", TransportError::serverError(429), 429, false, true, true,
       "Server answered HTTP 429 - keeping group key, will retry"},
      {"HTTP 503 keeps and retries", TransportError::serverError(503), 503, false, true, true,
       "Server answered HTTP 503 - keeping group key, will retry"},
      {"offline keeps the key pending", TransportError::requestFailed(PlatformError{-1009, "offline"}), -1009,
       false, false, true, "Likely network issue (code: -1009) - will retry when network available"},
      {"a request without its error", TransportError::requestFailed(std::nullopt), -332, true, true, false,
       "Validate group key: request failed with no underlying error — marking invalid"},
      {"a body that does not decode", TransportError::deserializationFailed(), -331, true, true, false,
       "Validate group key: HTTP OK but response did not decode (likely API shape mismatch) — marking invalid"},
      {"a body that cannot be built", TransportError::serializationFailed(), -330, true, true, false,
       "Validate group key: request serialization failed — marking invalid"},
      {"file size", TransportError::fileSizeError(), -333, true, true, false, nullptr},
      {"file manager", TransportError::fileManagerError(PlatformError{-5, "x"}), -5, true, true, false, nullptr},
      {"another status", TransportError::serverError(302), 302, false, true, false,
       "Unknown error code 302 - marking as invalid to allow retry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failure = classifyGroupKeyFailure(c.error);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.removeKey, c.removeKey);
    EXPECT_EQ(failure.markInvalid, c.markInvalid);
    EXPECT_EQ(failure.retryLater, c.retryLater);
    EXPECT_EQ(failure.warning, c.warning ? std::optional<std::string>(c.warning) : std::nullopt);
  }
  EXPECT_EQ(classifyGroupKeyFailure(std::nullopt).description, "unknown error");
}

}  // namespace
}  // namespace tarsel
