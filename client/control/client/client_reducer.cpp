#include "client/control/client/client_reducer.h"

#include <utility>
#include <variant>

#include "base/overloaded.h"

namespace orvanta {

namespace {

using Kind = BrieflogEvent::Kind;
using State = ClientModel::ClientState;
using ClientStateKind = State::Kind;
using U = ClientUserEvent;
using X = ClientExternalEvent;
using F = ClientEffectsFeedbackEvent;
using E = ClientEffect;

ClientModel withState(ClientModel model, State state) {
  model.state = std::move(state);
  return model;
}

ClientEffect reportStatus(Kind kind) {
  return E{E::ReportStatus{BrieflogEvent(kind)}};
}

// The end of a session: a countdown (of the given length, none: the session's own) or an immediate stop.
ClientEffect closingEffect(const ClientModel& model, std::optional<int> countdown) {
  if (model.confirmAutoClose)
    return E{E::StartAutoClose{countdown}};
  return E{E::StopServices{}};
}

ClientUpdate endSupportAndClose(const ClientModel& model) {
  return ClientUpdate::next(withState(model, State::disconnecting()), {E{E::EndSupportAndClose{}}});
}

ClientUpdate askToEnd(const ClientModel& model) {
  if (model.confirmEndSession)
    return ClientUpdate::next(withState(model, State::confirmEndSession()), {E{E::ConfirmEndSession{}}});
  return endSupportAndClose(model);
}

ClientUpdate deviceAccepted(const ClientModel& model) {
  if (model.confirmConsent)
    return ClientUpdate::next(withState(model, State::authorizing()), {E{E::StartAuthorizationMonitor{}}});
  return ClientUpdate::next(withState(model, State::permissionsAllowed()), {E{E::StartSession{false}}});
}

ClientUpdate networkChanged(const ClientModel& model, bool connected) {
  const ClientStateKind kind = model.state.kind();
  if (!connected) {
    if (kind == ClientStateKind::connected || kind == ClientStateKind::autoclosing)
      return ClientUpdate::effectsOnly(
          {E{E::ReportStatuses{{BrieflogEvent(Kind::lostNetwork), BrieflogEvent(Kind::waitingForNetwork)}}}});
    State held = kind == ClientStateKind::initial ? State::prompting() : model.state;
    return ClientUpdate::next(withState(model, State::offline(std::move(held))),
                              {reportStatus(Kind::lostNetwork), reportStatus(Kind::waitingForNetwork)});
  }
  switch (kind) {
    case ClientStateKind::connected:
    case ClientStateKind::autoclosing:
      return ClientUpdate::effectsOnly({reportStatus(Kind::networkRestored)});
    case ClientStateKind::offline:
      return ClientUpdate::next(withState(model, *model.state.previous()),
                                {reportStatus(Kind::networkRestored)});
    // A restored network must not throw a session's end back to the prompt: the client would never close.
    case ClientStateKind::confirmEndSession:
    case ClientStateKind::disconnecting:
    case ClientStateKind::leaving:
    case ClientStateKind::disconnected:
    case ClientStateKind::sessionEnded:
    case ClientStateKind::closed:
      return ClientUpdate::noChange();
    case ClientStateKind::initial:
    case ClientStateKind::prompting:
    case ClientStateKind::discovering:
    case ClientStateKind::authorizing:
    case ClientStateKind::validatingDevice:
    case ClientStateKind::permissionsAllowed:
    case ClientStateKind::permissionsDenied:
    case ClientStateKind::connecting:
      break;
  }
  return ClientUpdate::next(withState(model, State::prompting()));
}

ClientUpdate endSession(const ClientModel& model) {
  switch (model.state.kind()) {
    case ClientStateKind::prompting:
    case ClientStateKind::discovering:
    case ClientStateKind::connecting:
    case ClientStateKind::leaving:
    case ClientStateKind::offline: {
      ClientModel next = withState(model, State::prompting());
      next.sessionPin.clear();
      return ClientUpdate::next(std::move(next));
    }
    case ClientStateKind::authorizing:
      return ClientUpdate::next(withState(model, State::disconnected()),
                                {closingEffect(model, authorizationTimeoutAutoCloseDuration)});
    case ClientStateKind::connected:
    case ClientStateKind::disconnecting:
      return ClientUpdate::next(withState(model, State::disconnected()),
                                {closingEffect(model, std::nullopt)});
    case ClientStateKind::confirmEndSession:
      return ClientUpdate::next(withState(model, State::disconnected()),
                                {E{E::CancelConfirmEndSession{}}, closingEffect(model, std::nullopt)});
    case ClientStateKind::initial:
    case ClientStateKind::validatingDevice:
    case ClientStateKind::permissionsAllowed:
    case ClientStateKind::permissionsDenied:
    case ClientStateKind::disconnected:
    case ClientStateKind::closed:
    case ClientStateKind::autoclosing:
    case ClientStateKind::sessionEnded:
      break;
  }
  return ClientUpdate::noChange();
}

}  // namespace

ClientUpdate reduceClientUserEvent(const ClientModel& model, const ClientUserEvent& event) {
  return std::visit(
      Overloaded{
          [&](const U::DiscoverSession& e) {
            ClientModel next = model;
            if (!e.code) {
              next.state = State::prompting();
              next.sessionPin.clear();
              return ClientUpdate::next(std::move(next));
            }
            next.state = State::discovering();
            next.sessionPin = *e.code;
            next.confirmConsent = model.confirmConsentAtLaunch;
            next.disconnectOnFail = e.fromCommandLine;
            return ClientUpdate::next(std::move(next), {E{E::DiscoverSession{*e.code}}});
          },
          [&](const U::AuthorizeSession& e) {
            if (e.accepted)
              return ClientUpdate::next(
                  withState(model, State::permissionsAllowed()),
                  {E{E::StartSession{e.optOutRecording}}, reportStatus(Kind::gaveInitialConsent)});
            ClientModel next = withState(model, State::permissionsDenied());
            next.sessionPin.clear();
            return ClientUpdate::next(std::move(next), {E{E::NotifyUserDenyConsent{}}, E{E::StopServices{}}});
          },
          [&](const U::EndSession&) { return askToEnd(model); },
          [&](const U::LeaveSession&) {
            return ClientUpdate::next(withState(model, State::leaving()), {E{E::LeaveSession{}}});
          },
          [&](const U::EndSessionAndCloseImmediately&) {
            ClientModel next = model;
            next.confirmAutoClose = false;
            return endSupportAndClose(next);
          },
          [&](const U::CloseWindow&) {
            // Outside a running session there is nothing to confirm.
            if (model.state.kind() == ClientStateKind::connected)
              return askToEnd(model);
            return endSupportAndClose(model);
          },
          [&](const U::Close&) {
            return ClientUpdate::next(withState(model, State::autoclosing(0)), {E{E::Close{0}}});
          },
      },
      event.value);
}

ClientUpdate reduceClientExternalEvent(const ClientModel& model,
                                       const ClientExternalEvent& event,
                                       const std::optional<std::string>& sessionID) {
  return std::visit(Overloaded{
                        [&](const X::NetworkChanged& e) { return networkChanged(model, e.connected); },
                        [&](const X::BypassConfirmConsent& e) {
                          ClientModel next = model;
                          next.confirmConsent = false;
                          if (!e.storedForSession)
                            next.confirmConsentAtLaunch = false;
                          return ClientUpdate::next(std::move(next));
                        },
                        [&](const X::BypassConfirmEndSession&) {
                          ClientModel next = model;
                          next.confirmEndSession = false;
                          return ClientUpdate::next(std::move(next));
                        },
                        [&](const X::RequireConfirmEndSession&) {
                          ClientModel next = model;
                          next.confirmEndSession = true;
                          return ClientUpdate::next(std::move(next));
                        },
                        [&](const X::BypassAutoClose&) {
                          ClientModel next = model;
                          next.confirmAutoClose = false;
                          return ClientUpdate::next(std::move(next));
                        },
                        [&](const X::RetrySession&) {
                          ClientModel next = withState(model, State::discovering());
                          next.sessionPin = sessionID.value_or("");
                          next.confirmConsent = model.confirmConsentAtLaunch;
                          return ClientUpdate::next(std::move(next),
                                                    {E{E::DiscoverSession{sessionID.value_or("")}}});
                        },
                    },
                    event.value);
}

ClientUpdate reduceClientFeedbackEvent(const ClientModel& model, const ClientEffectsFeedbackEvent& event) {
  return std::visit(
      Overloaded{
          [&](const F::DidFailValidatingDevice& e) {
            ClientModel next = withState(model, State::prompting());
            next.sessionPin.clear();
            return ClientUpdate::next(std::move(next), {E{E::HandleDeviceValidationFailed{e.reason}}});
          },
          [&](const F::DidFailToDiscoverSession& e) {
            if (model.disconnectOnFail)
              return ClientUpdate::next(withState(model, State::disconnected()),
                                        {closingEffect(model, authorizationTimeoutAutoCloseDuration)});
            // The code stays, so the prompt can show it again.
            if (e.reason)
              return ClientUpdate::next(withState(model, State::prompting()),
                                        {E{E::HandleDiscoveryFailure{*e.reason}}});
            return ClientUpdate::next(withState(model, State::prompting()));
          },
          [&](const F::DidFailToStartSession& e) {
            ClientModel next = withState(model, State::prompting());
            next.sessionPin.clear();
            return ClientUpdate::next(std::move(next), {E{E::HandleSessionInitiationFailure{e.reason}}});
          },
          [&](const F::DidUpdateAutoClose& e) {
            if (model.state.kind() == ClientStateKind::sessionEnded)
              return ClientUpdate::effectsOnly({E{E::Close{e.timeRemaining}}});
            return ClientUpdate::next(withState(model, State::autoclosing(e.timeRemaining)),
                                      {E{E::Close{e.timeRemaining}}});
          },
          [&](const F::DidConfirmEndSession& e) {
            if (!e.confirmed)
              return ClientUpdate::next(withState(model, State::connected()));
            ClientModel next = withState(model, State::disconnecting());
            next.confirmAutoClose = false;
            return ClientUpdate::next(std::move(next), {E{E::EndSupport{}}});
          },
          [&](const F::DidProceedWithInvalidCertificate& e) {
            ClientModel next = model;
            next.ignoreInvalidCertificate = e.proceed;
            if (e.proceed)
              return ClientUpdate::next(std::move(next));
            return ClientUpdate::next(std::move(next), {E{E::Close{0}}});
          },
          [&](const F::DidExceedAuthorizationTimeout&) {
            // Once the user has answered, the consent monitor ends here.
            if (model.state.kind() != ClientStateKind::authorizing)
              return ClientUpdate::noChange();
            return ClientUpdate::effectsOnly({E{E::CheckAuthorizationProgress{}}});
          },
          [&](const F::DidStartConnection&) {
            return ClientUpdate::next(withState(model, State::connecting()));
          },
          [&](const F::DidDiscoverSession&) {
            return ClientUpdate::next(withState(model, State::validatingDevice()),
                                      {E{E::ValidateDevice{}}, E{E::SaveIgnoreCertWarninigIDs{}}});
          },
          [&](const F::DidValidateDevice&) { return deviceAccepted(model); },
          [&](const F::DidSkipValidationDevice&) { return deviceAccepted(model); },
          [&](const F::DidStartSession&) {
            return ClientUpdate::next(withState(model, State::connected()),
                                      {E{E::DetectOtherInstallations{}}, E{E::SaveIgnoreCertWarninigIDs{}}});
          },
          [&](const F::DidEndSession&) { return endSession(model); },
          [&](const F::DidStopServices&) { return ClientUpdate::next(withState(model, State::closed())); },
      },
      event.value);
}

ClientUpdate reduceClient(const ClientModel& model,
                          const ClientEvent& event,
                          const std::optional<std::string>& sessionID) {
  return std::visit(
      Overloaded{
          [&](const ClientUserEvent& e) { return reduceClientUserEvent(model, e); },
          [&](const ClientEffectsFeedbackEvent& e) { return reduceClientFeedbackEvent(model, e); },
          [&](const ClientExternalEvent& e) { return reduceClientExternalEvent(model, e, sessionID); },
      },
      event.value);
}

}  // namespace orvanta
