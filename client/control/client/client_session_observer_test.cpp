#include "client/control/client/client_session_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/framework/loop/loop_description.h"

namespace orvanta {
namespace {

using F = ClientEffectsFeedbackEvent;
using X = ClientExternalEvent;
using ObservedState = SessionModel::SessionState;
using Reason = SessionModel::SessionInitiationFailureReason;

SessionModel clientSessionObserverInState(ObservedState state, std::optional<std::string> id = "sess-1") {
  SessionModel model;
  model.state = std::move(state);
  model.sessionID = std::move(id);
  return model;
}

// The events as "<kind>:<case>" texts, so a row reads like the table it checks.
std::vector<std::string> names(const std::vector<ClientEvent>& events) {
  std::vector<std::string> out;
  for (const auto& event : events) {
    std::visit([&](const auto& e) { out.push_back(describeLoopValue(e)); }, event.value);
  }
  return out;
}

std::vector<std::string> names(std::initializer_list<ClientEvent> events) {
  return names(std::vector<ClientEvent>(events));
}

struct ClientSessionObserverRow {
  std::string name;
  ObservedState previous;
  ObservedState next;
  std::vector<ClientEvent> expected;
  bool networkConnected = true;
  bool consentStored = false;
};

TEST(ClientSessionObserverTest, SessionStateChanges) {
  const Reason ended = Reason::sessionEnded();
  const std::vector<ClientSessionObserverRow> rows = {
      {"unchanged state", ObservedState::started(), ObservedState::started(), {}},
      {"failed discovery, network up",
       ObservedState::initiating(),
       ObservedState::failedToInitiate(ended),
       {F{F::DidFailToDiscoverSession{ended}}}},
      {"failed discovery, network down",
       ObservedState::initiating(),
       ObservedState::failedToInitiate(ended),
       {F{F::DidFailToDiscoverSession{ended}}, X{X::NetworkChanged{false}}},
       false},
      {"failed join",
       ObservedState::joiningMeeting(),
       ObservedState::failedToJoinMeeting("busy"),
       {F{F::DidFailToStartSession{"busy"}}}},
      {"initiated", ObservedState::initiating(), ObservedState::initiated(), {F{F::DidDiscoverSession{}}}},
      {"initiated with stored consent",
       ObservedState::initiating(),
       ObservedState::initiated(),
       {X{X::BypassConfirmConsent{.storedForSession = true}}, F{F::DidDiscoverSession{}}},
       true,
       true},
      {"started", ObservedState::joinedMeeting(), ObservedState::started(), {F{F::DidStartSession{}}}},
      {"stopping", ObservedState::started(), ObservedState::stopping(), {}},
      {"streaming stopped", ObservedState::stopping(), ObservedState::streamingStopped(), {}},
      {"disconnected while initiating",
       ObservedState::initiating(),
       ObservedState::disconnected(),
       {F{F::DidFailToDiscoverSession{std::nullopt}}}},
      {"disconnected after running",
       ObservedState::started(),
       ObservedState::disconnected(),
       {F{F::DidEndSession{}}}},
      {"disconnected after pausing",
       ObservedState::paused(),
       ObservedState::disconnected(),
       {F{F::DidEndSession{}}}},
      {"disconnected after stopping",
       ObservedState::streamingStopped(),
       ObservedState::disconnected(),
       {F{F::DidEndSession{}}}},
      {"disconnected while joining",
       ObservedState::joiningMeeting(),
       ObservedState::disconnected(),
       {F{F::DidFailToStartSession{""}}}},
      {"disconnected after initiated",
       ObservedState::initiated(),
       ObservedState::disconnected(),
       {F{F::DidFailToStartSession{""}}}},
      {"disconnected after a failed discovery",
       ObservedState::failedToInitiate(ended),
       ObservedState::disconnected(),
       {F{F::DidFailToStartSession{""}}}},
      {"joining is not handled", ObservedState::initiated(), ObservedState::joiningMeeting(), {}},
      {"pausing is not handled", ObservedState::started(), ObservedState::pausing(), {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const SessionObserverContext context{
        [&] { return row.networkConnected; },
        [&](const SessionModel& next) { return row.consentStored && next.sessionID == "sess-1"; }};
    const auto events = clientEventsForSessionChange(clientSessionObserverInState(row.previous),
                                                     clientSessionObserverInState(row.next), context);
    ASSERT_EQ(events.size(), row.expected.size());
    EXPECT_EQ(names(events), names(row.expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (const auto* f = std::get_if<ClientEffectsFeedbackEvent>(&events[i].value))
        EXPECT_TRUE(std::get<ClientEffectsFeedbackEvent>(row.expected[i].value).value == f->value);
      if (const auto* x = std::get_if<ClientExternalEvent>(&events[i].value))
        EXPECT_TRUE(std::get<ClientExternalEvent>(row.expected[i].value).value == x->value);
    }
  }
}

TEST(ClientSessionObserverTest, StoredConsentNeedsASessionIdentifier) {
  const SessionObserverContext context{[] { return true; }, [](const SessionModel&) { return true; }};
  const auto events = clientEventsForSessionChange(
      clientSessionObserverInState(ObservedState::initiating(), std::nullopt),
      clientSessionObserverInState(ObservedState::initiated(), std::nullopt), context);
  EXPECT_EQ(names(events), names({F{F::DidDiscoverSession{}}}));
}

TEST(ClientSessionObserverTest, DiscoveryFailureMessages) {
  using M = DiscoveryFailureMessage;
  const std::vector<std::pair<Reason, std::optional<M>>> rows = {
      {Reason::sessionEnded(), M{"LoginInvalidCode"}},
      {Reason::organizationNotAllowed(), M{"LoginOrgNotAllowed"}},
      {Reason::sessionClosed(), M{"LoginConnectionError", false, true}},
      {Reason::other(), std::nullopt},
      {Reason::networkError("offline", -1003), M{"NetworkError"}},
      {Reason::networkError("bad cert", -999), M{"CertError"}},
      {Reason::networkError("", 404), M{"LoginInvalidCode"}},
      {Reason::networkError("Session Not Found here", 400), M{"LoginInvalidCode"}},
      {Reason::networkError("Server busy", 503), M{"Server busy", true}},
      {Reason::networkError("", 503), std::nullopt},
  };
  for (const auto& [reason, expected] : rows) {
    SCOPED_TRACE(reason.description());
    EXPECT_EQ(discoveryFailureMessage(reason), expected);
  }
}

}  // namespace
}  // namespace orvanta
