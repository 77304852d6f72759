#include "client/control/client/client_session_observer.h"

#include <algorithm>
#include <cctype>
#include <type_traits>

namespace orvanta {

namespace {
using F = ClientEffectsFeedbackEvent;
using X = ClientExternalEvent;
using SK = SessionModel::SessionState::Kind;
}  // namespace

std::optional<DiscoveryFailureMessage> discoveryFailureMessage(
    const SessionModel::SessionInitiationFailureReason& reason) {
  using R = SessionModel::SessionInitiationFailureReason;
  return std::visit(
      [](const auto& value) -> std::optional<DiscoveryFailureMessage> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, R::SessionEnded>) {
          return DiscoveryFailureMessage{"LoginInvalidCode"};
        } else if constexpr (std::is_same_v<T, R::OrganizationNotAllowed>) {
          return DiscoveryFailureMessage{"LoginOrgNotAllowed"};
        } else if constexpr (std::is_same_v<T, R::SessionClosed>) {
          return DiscoveryFailureMessage{"LoginConnectionError", false, true};
        } else if constexpr (std::is_same_v<T, R::Other>) {
          return std::nullopt;
        } else {
          if (value.httpcode == -1003)
            return DiscoveryFailureMessage{"NetworkError"};
          if (value.httpcode == -999)
            return DiscoveryFailureMessage{"CertError"};
          if (value.httpcode == 404)
            return DiscoveryFailureMessage{"LoginInvalidCode"};
          std::string lower = value.reason;
          std::transform(lower.begin(), lower.end(), lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
          if (lower.find("session not found") != std::string::npos)
            return DiscoveryFailureMessage{"LoginInvalidCode"};
          if (value.reason.empty())
            return std::nullopt;
          return DiscoveryFailureMessage{value.reason, true};
        }
      },
      reason.value);
}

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
        events.push_back(X{X::BypassConfirmConsent{.storedForSession = true}});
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
