#include "client/control/client/client_session_observer.h"

namespace orvanta {

namespace {
using F = ClientEffectsFeedbackEvent;
using X = ClientExternalEvent;
using SK = SessionModel::SessionState::Kind;
}  // namespace

std::vector<ClientEvent> clientEventsForSessionChange(const SessionModel& previous,
                                                      const SessionModel& next,
                                                      const SessionObserverContext& context) {
  if (previous.state == next.state)
    return {};
  switch (next.state.kind()) {
    case SK::failedToInitiate: {
      std::vector<ClientEvent> events{F{F::DidFailToDiscoverSession{*next.state.initiationFailureReason()}}};
      if (context.networkConnected && !context.networkConnected())
        events.push_back(X{X::NetworkChanged{false}});
      return events;
    }
    case SK::failedToJoinMeeting:
      return {F{F::DidFailToStartSession{*next.state.joinFailureReason()}}};
    case SK::initiated: {
      std::vector<ClientEvent> events;
      if (next.sessionID && context.consentStored && context.consentStored(next))
        events.push_back(X{X::BypassConfirmConsent{}});
      events.push_back(F{F::DidDiscoverSession{}});
      return events;
    }
    case SK::started:
      return {F{F::DidStartSession{}}};
    case SK::disconnected:
      switch (previous.state.kind()) {
        case SK::initiating:
          return {F{F::DidFailToDiscoverSession{std::nullopt}}};
        case SK::pausing:
        case SK::resuming:
        case SK::started:
        case SK::paused:
        case SK::stopping:
        case SK::streamingStopped:
        case SK::disconnected:
          return {F{F::DidEndSession{}}};
        case SK::notStarted:
        case SK::initiated:
        case SK::joiningMeeting:
        case SK::joinedMeeting:
        case SK::leaving:
        case SK::failedToInitiate:
        case SK::failedToJoinMeeting:
          return {F{F::DidFailToStartSession{""}}};
      }
      return {};
    case SK::stopping:
    case SK::streamingStopped:
    case SK::notStarted:
    case SK::initiating:
    case SK::joiningMeeting:
    case SK::joinedMeeting:
    case SK::pausing:
    case SK::resuming:
    case SK::paused:
    case SK::leaving:
      return {};
  }
  return {};
}

}  // namespace orvanta
