#include "agent/service/tarsel_client_reducer.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "base/overloaded.h"

namespace tarsel {
namespace {

using Model = TarselClientModel;
using Effect = TarselClientEffect;
using Status = platform::socketio::SocketIoStatus;
using SupportStatus = TarselClientModel::SupportAppStatus;
using Result = TarselClientResult;

using orvanta::Overloaded;

// What the support client is told about its window: always shown for an attended session, else the opposite
// of the hide preference.
bool showUIFor(const Model& model, bool hideUI) {
  return model.launchMode == Model::LaunchMode::attended || !hideUI;
}

Result user(const Model& model, const TarselClientUserEvent& event, const TarselClientFacts& facts) {
  return std::visit(
      Overloaded{
          [&](const TarselClientUserEvent::ValidateGroupKey& e) {
            Model next = model;
            next.groupKeyState.value = Model::GroupKeyState::ValidatingGroupKey{};
            return Result::next(std::move(next), {Effect{Effect::ValidateGroupKey{e.key}}});
          },
          [&](const TarselClientUserEvent::SetHideUI& e) {
            if (e.hideUI == model.hideUI)
              return Result::noChange();
            Model next = model;
            next.hideUI = e.hideUI;
            std::vector<Effect> effects{Effect{Effect::PersistHideUIPreference{e.hideUI}}};
            if (facts.sessionCodeStored && isActive(model.supportAppState))
              effects.push_back(Effect{Effect::SendPkgUIModeVisibility{showUIFor(model, e.hideUI)}});
            return Result::next(std::move(next), std::move(effects));
          },
          [&](const TarselClientUserEvent::Connect&) {
            Model next = model;
            next.state.value = Model::TarselClientState::Connecting{};
            return Result::next(std::move(next));
          },
          [&](const TarselClientUserEvent::ShowUI&) { return Result::noChange(); },
          [&](const TarselClientUserEvent::SyncFields&) {
            return Result::effectsOnly({Effect{Effect::SendKeepAlive{}}});
          },
      },
      event.value);
}

Result socketStateChanged(const Model& model, Status status) {
  Model next = model;
  next.socketState = status;
  switch (status) {
    case Status::connecting:
      next.state.value = Model::TarselClientState::Connecting{};
      return Result::next(std::move(next), {Effect{Effect::CancelKeepAliveTimer{}}});
    case Status::connected:
      next.state.value = Model::TarselClientState::DoingHandshake{};
      return Result::next(std::move(next),
                          {Effect{Effect::StartKeepAliveTimer{}}, Effect{Effect::StartHandshake{}}});
    case Status::notConnected:
    case Status::disconnected:
      // Losing the connection changes no `state`: the reconnection's own connecting status does.
      return Result::next(std::move(next),
                          {Effect{Effect::CancelKeepAliveTimer{}}, Effect{Effect::ReleasePowerAssertions{}}});
  }
  return Result::noChange();
}

Result supportAppStateChanged(const Model& model, SupportStatus reported, const TarselClientFacts& facts) {
  // A session that is over stays over until a new launch resets the state to unknown.
  if (model.supportAppState == SupportStatus::sessionEnded && !facts.sessionCodeStored)
    return Result::noChange();
  SupportStatus status = reported;
  if (status == SupportStatus::notrunning && isActive(model.supportAppState))
    status = SupportStatus::sessionEnded;
  Model next = model;
  if (status == SupportStatus::sessionEnded) {
    next.supportAppState = SupportStatus::sessionEnded;
    next.launchMode.reset();
    return Result::next(std::move(next), {Effect{Effect::ClearPersistedSessionCode{}}});
  }
  next.supportAppState = status;
  return Result::next(std::move(next));
}

Result feedback(const Model& model,
                const TarselClientEffectsFeedbackEvent& event,
                const TarselClientFacts& facts) {
  using F = TarselClientEffectsFeedbackEvent;
  return std::visit(
      Overloaded{
          [&](const F::DidFailHandshake& e) {
            Model next = model;
            next.state.value = Model::TarselClientState::HandshakeFailed{e.reason};
            return Result::next(std::move(next));
          },
          [&](const F::DidDisconnect&) { return Result::noChange(); },
          [&](const F::GroupKeyValidationSucceed& e) {
            Model next = model;
            next.groupKeyState.value = Model::GroupKeyState::ValidatedGroupKey{e.userData};
            return Result::next(std::move(next), {Effect{Effect::Connect{}}});
          },
          [&](const F::HideUIPreferenceLoaded& e) {
            Model next = model;
            next.hideUI = e.hideUI;
            return Result::next(std::move(next));
          },
          [&](const F::SocketStateChanged& e) { return socketStateChanged(model, e.status); },
          [&](const F::SupportAppStateChanged& e) { return supportAppStateChanged(model, e.state, facts); },
          [&](const F::WillLaunchSupportSession& e) {
            Model next = model;
            next.supportAppState = SupportStatus::unknown;
            next.launchMode = e.unattended ? Model::LaunchMode::unattended : Model::LaunchMode::attended;
            const bool showUI = e.unattended ? !model.hideUI : true;
            return Result::next(std::move(next), {Effect{Effect::SendPkgUIModeVisibility{showUI}}});
          },
          [&](const F::DidCompleteHandshake&) {
            Model next = model;
            next.state.value = Model::TarselClientState::Connected{};
            return Result::next(std::move(next), {Effect{Effect::SendKeepAlive{}},
                                                  Effect{Effect::StartMonitoringSupportSession{}}});
          },
          [&](const F::GroupKeyValidationFailed&) {
            Model next = model;
            next.groupKeyState.value = Model::GroupKeyState::InvalidGroupKey{};
            return Result::next(std::move(next));
          },
          [&](const F::PkgUIModeRequest&) {
            if (!facts.sessionCodeStored || !isActive(model.supportAppState))
              return Result::noChange();
            return Result::effectsOnly(
                {Effect{Effect::SendPkgUIModeVisibility{showUIFor(model, model.hideUI)}}});
          },
          [&](const F::SupportUserClosedMainWindow&) {
            Model next = model;
            next.hideUI = true;
            return Result::next(std::move(next), {Effect{Effect::PersistHideUIPreference{true}}});
          },
          [&](const F::LoadPersistedHideUIPreference&) {
            return Result::effectsOnly({Effect{Effect::LoadHideUIPreferenceFromStorage{}}});
          },
      },
      event.value);
}

Result external(const Model& model, const TarselClientExternalEvent& event, const TarselClientFacts& facts) {
  using X = TarselClientExternalEvent;
  return std::visit(
      Overloaded{
          [&](const X::NetworkChanged& e) {
            if (!e.reachable || !facts.groupKey)
              return Result::noChange();
            if (std::holds_alternative<Model::GroupKeyState::ValidatingGroupKey>(model.groupKeyState.value))
              return Result::effectsOnly({Effect{Effect::RetryGroupKeyValidation{*facts.groupKey, true}}});
            if (std::holds_alternative<Model::TarselClientState::Initial>(model.state.value))
              return Result::effectsOnly({Effect{Effect::RetryGroupKeyValidation{*facts.groupKey, false}}});
            return Result::noChange();
          },
          [&](const X::PolicyOverride& e) {
            Model next = model;
            next.policyOverride = e.policy;
            switch (e.policy) {
              case SessionPromptPolicy::alwaysPrompt:
                next.hideUI = false;
                return Result::next(std::move(next), {Effect{Effect::PersistHideUIPreference{false}}});
              case SessionPromptPolicy::autoPrompt:
                return Result::next(std::move(next));
              case SessionPromptPolicy::neverPrompt:
                next.hideUI = true;
                return Result::next(std::move(next), {Effect{Effect::PersistHideUIPreference{true}}});
            }
            return Result::next(std::move(next));
          },
      },
      event.value);
}

}  // namespace

TarselClientResult reduceTarselClient(const TarselClientModel& model,
                                      const TarselClientEvent& event,
                                      const TarselClientFacts& facts) {
  switch (event.value.index()) {
    case 0:
      return user(model, std::get<0>(event.value), facts);
    case 1:
      return feedback(model, std::get<1>(event.value), facts);
    case 2:
      return external(model, std::get<2>(event.value), facts);
  }
  return Result::noChange();
}

GroupKeyFailure classifyGroupKeyFailure(const std::optional<orvanta::TransportError>& error) {
  using Kind = orvanta::TransportError::Kind;
  GroupKeyFailure failure;
  if (!error) {
    failure.description = "unknown error";
    failure.code = -1;
    failure.warning = "Validation failed with no error object - marking as invalid to allow retry";
    failure.markInvalid = true;
    return failure;
  }
  failure.description = error->errorDescription();
  switch (error->kind) {
    case Kind::requestFailed:
    case Kind::fileManagerError:
      failure.code = error->error ? error->error->code : -332;
      break;
    case Kind::serverError:
      failure.code = error->code;
      break;
    case Kind::serializationFailed:
      failure.code = -330;
      break;
    case Kind::deserializationFailed:
      failure.code = -331;
      break;
    case Kind::fileSizeError:
      failure.code = -333;
      break;
  }
  const int code = failure.code;
  const std::string text = std::to_string(code);
  if (code == 408 || code == 429 || (code >= 500 && code <= 599)) {
    failure.warning = "Server answered HTTP " + text + " - keeping group key, will retry";
    failure.markInvalid = true;
    failure.retryLater = true;
    return failure;
  }
  failure.markInvalid = true;
  failure.removeKey = true;
  if (code >= 400 && code <= 499) {
    failure.warning = "Server rejected group key with HTTP " + text + " - marking as invalid";
    return failure;
  }
  switch (error->kind) {
    case Kind::deserializationFailed:
      failure.warning =
          "Validate group key: HTTP OK but response did not decode (likely API shape mismatch) — marking "
          "invalid";
      return failure;
    case Kind::serializationFailed:
      failure.warning = "Validate group key: request serialization failed — marking invalid";
      return failure;
    case Kind::fileSizeError:
    case Kind::fileManagerError:
      return failure;
    case Kind::requestFailed:
    case Kind::serverError:
      break;
  }
  if (code == -332) {
    failure.warning = "Validate group key: request failed with no underlying error — marking invalid";
    return failure;
  }
  failure.removeKey = false;
  if (code < 0) {
    failure.warning = "Likely network issue (code: " + text + ") - will retry when network available";
    failure.markInvalid = false;
    failure.retryLater = true;
    return failure;
  }
  failure.warning = "Unknown error code " + text + " - marking as invalid to allow retry";
  return failure;
}

}  // namespace tarsel
