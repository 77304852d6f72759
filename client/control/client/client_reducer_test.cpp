#include "client/control/client/client_reducer.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "client/framework/loop/loop_description.h"

namespace orvanta {

void PrintTo(const ClientModel& model, std::ostream* out) {
  *out << model.stateDescription() << " pin: \"" << model.sessionPin << "\" consent: " << model.confirmConsent
       << " end: " << model.confirmEndSession << " autoClose: " << model.confirmAutoClose
       << " disconnectOnFail: " << model.disconnectOnFail << " cert: "
       << (model.ignoreInvalidCertificate ? (*model.ignoreInvalidCertificate ? "true" : "false") : "none");
}
void PrintTo(const ClientEffect& effect, std::ostream* out) {
  *out << describeLoopValue(effect);
}

namespace {

using U = ClientUserEvent;
using X = ClientExternalEvent;
using F = ClientEffectsFeedbackEvent;
using E = ClientEffect;
using State = ClientModel::ClientState;
using SK = State::Kind;
using Kind = BrieflogEvent::Kind;
using Reason = SessionModel::SessionInitiationFailureReason;

// One row: the model before, the event, the model the reducer returns (none: the model does not change) and
// the effects in order.
struct Row {
  std::string name;
  ClientModel model;
  ClientEvent event;
  std::optional<ClientModel> next;
  std::vector<ClientEffect> effects;
  std::optional<std::string> sessionID = std::nullopt;
};

void expectRows(const std::vector<Row>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ClientUpdate result = reduceClient(row.model, row.event, row.sessionID);
    EXPECT_EQ(result.model.has_value(), row.next.has_value());
    if (result.model && row.next) {
      EXPECT_EQ(*result.model, *row.next);
    }
    EXPECT_EQ(result.effects, row.effects);
  }
}

template <typename T>
T with(T value, auto change) {
  change(value);
  return value;
}

ClientModel inState(State state, std::string pin = "123456789") {
  ClientModel model;
  model.state = std::move(state);
  model.sessionPin = std::move(pin);
  return model;
}

ClientModel moved(const ClientModel& model, State state) {
  return with(model, [&](ClientModel& m) { m.state = std::move(state); });
}

E status(Kind kind) {
  return E{E::ReportStatus{BrieflogEvent(kind)}};
}

// Every state, the payload cases with one sample each.
std::vector<State> allStates() {
  std::vector<State> states;
  for (int k = 0; k <= static_cast<int>(SK::closed); ++k) {
    const auto kind = static_cast<SK>(k);
    if (kind == SK::autoclosing)
      states.push_back(State::autoclosing(4));
    else if (kind == SK::sessionEnded)
      states.push_back(State::sessionEnded(true));
    else
      states.push_back(State::of(kind));
  }
  states.push_back(State::offline(State::discovering()));
  return states;
}

TEST(ClientModelTest, FreshModelAndStateTexts) {
  const ClientModel fresh;
  EXPECT_EQ(fresh.state, State::initial());
  EXPECT_EQ(fresh.sessionPin, "");
  EXPECT_TRUE(fresh.confirmConsent);
  EXPECT_TRUE(fresh.confirmEndSession);
  EXPECT_TRUE(fresh.confirmAutoClose);
  EXPECT_FALSE(fresh.disconnectOnFail);
  EXPECT_EQ(fresh.ignoreInvalidCertificate, std::nullopt);
  EXPECT_EQ(fresh.stateDescription(), "initial");

  const std::vector<std::pair<State, std::string>> texts = {
      {State::validatingDevice(), "validatingDevice"},
      {State::permissionsDenied(), "permissionsDenied"},
      {State::confirmEndSession(), "confirmEndSession"},
      {State::autoclosing(7), "Autoclosing (7 secs)"},
      {State::sessionEnded(false), "sessionEnded (autoClose: false)"},
      {State::sessionEnded(true), "sessionEnded (autoClose: true)"},
      {State::closed(), "Closed"},
      {State::offline(State::connecting()), "offline(prev: connecting)"},
      {State::offline(State::offline(State::connected())), "offline(prev: offline(prev: connected))"},
  };
  for (const auto& [state, text] : texts)
    EXPECT_EQ(state.description(), text);
}

TEST(ClientModelTest, StatesCompareByCaseAndPayload) {
  EXPECT_NE(State::autoclosing(7), State::autoclosing(8));
  EXPECT_EQ(State::autoclosing(7), State::autoclosing(7));
  EXPECT_NE(State::sessionEnded(true), State::sessionEnded(false));
  EXPECT_EQ(State::offline(State::offline(State::connected())),
            State::offline(State::offline(State::connected())));
  EXPECT_NE(State::offline(State::offline(State::connected())), State::offline(State::connected()));
  EXPECT_NE(State::offline(State::connected()), State::offline(State::connecting()));
  EXPECT_NE(State::offline(State::connected()), State::connected());
  // Copies share the held state but stay equal values.
  const State held = State::offline(State::autoclosing(3));
  const State copy = held;
  EXPECT_EQ(copy, held);
  EXPECT_EQ(copy.previous()->timeRemaining(), 3);
}

TEST(ClientReducerTest, UserEvents) {
  const ClientModel prompting = inState(State::prompting(), "");
  const ClientModel connected = inState(State::connected());
  const ClientModel noConfirm = with(connected, [](ClientModel& m) { m.confirmEndSession = false; });
  expectRows({
      {"a typed code starts discovery",
       prompting,
       U{U::DiscoverSession{"987654321", false}},
       with(prompting,
            [](ClientModel& m) {
              m.state = State::discovering();
              m.sessionPin = "987654321";
            }),
       {E{E::DiscoverSession{"987654321"}}}},
      {"a code from the command line ends the client when discovery fails",
       prompting,
       U{U::DiscoverSession{"987654321", true}},
       with(prompting,
            [](ClientModel& m) {
              m.state = State::discovering();
              m.sessionPin = "987654321";
              m.disconnectOnFail = true;
            }),
       {E{E::DiscoverSession{"987654321"}}}},
      {"a code even while connected starts a new discovery and replaces the code",
       with(connected, [](ClientModel& m) { m.disconnectOnFail = true; }),
       U{U::DiscoverSession{"111222333", false}},
       with(connected,
            [](ClientModel& m) {
              m.state = State::discovering();
              m.sessionPin = "111222333";
            }),
       {E{E::DiscoverSession{"111222333"}}}},
      {"a new code asks for consent again after a session whose consent was stored",
       with(prompting, [](ClientModel& m) { m.confirmConsent = false; }),
       U{U::DiscoverSession{"987654321", false}},
       with(prompting,
            [](ClientModel& m) {
              m.state = State::discovering();
              m.sessionPin = "987654321";
            }),
       {E{E::DiscoverSession{"987654321"}}}},
      {"a new code keeps the launch's bypass",
       with(prompting,
            [](ClientModel& m) {
              m.confirmConsent = false;
              m.confirmConsentAtLaunch = false;
            }),
       U{U::DiscoverSession{"987654321", false}},
       with(prompting,
            [](ClientModel& m) {
              m.state = State::discovering();
              m.sessionPin = "987654321";
              m.confirmConsent = false;
              m.confirmConsentAtLaunch = false;
            }),
       {E{E::DiscoverSession{"987654321"}}}},
      {"no code returns to the prompt and keeps disconnectOnFail",
       with(inState(State::discovering()), [](ClientModel& m) { m.disconnectOnFail = true; }),
       U{U::DiscoverSession{std::nullopt, true}},
       with(inState(State::prompting(), ""), [](ClientModel& m) { m.disconnectOnFail = true; }),
       {}},
      {"consent given",
       inState(State::authorizing()),
       U{U::AuthorizeSession{true, true}},
       inState(State::permissionsAllowed()),
       {E{E::StartSession{true}}, status(Kind::gaveInitialConsent)}},
      {"consent given without an opt-out choice",
       inState(State::authorizing()),
       U{U::AuthorizeSession{true, std::nullopt}},
       inState(State::permissionsAllowed()),
       {E{E::StartSession{std::nullopt}}, status(Kind::gaveInitialConsent)}},
      {"consent refused empties the code and stops",
       inState(State::authorizing()),
       U{U::AuthorizeSession{false, std::nullopt}},
       inState(State::permissionsDenied(), ""),
       {E{E::NotifyUserDenyConsent{}}, E{E::StopServices{}}}},
      {"end asks first",
       connected,
       U{U::EndSession{}},
       moved(connected, State::confirmEndSession()),
       {E{E::ConfirmEndSession{}}}},
      {"end without the question",
       noConfirm,
       U{U::EndSession{}},
       moved(noConfirm, State::disconnecting()),
       {E{E::EndSupportAndClose{}}}},
      {"leave", connected, U{U::LeaveSession{}}, moved(connected, State::leaving()), {E{E::LeaveSession{}}}},
      {"end and close at once",
       connected,
       U{U::EndSessionAndCloseImmediately{}},
       with(connected,
            [](ClientModel& m) {
              m.state = State::disconnecting();
              m.confirmAutoClose = false;
            }),
       {E{E::EndSupportAndClose{}}}},
      {"closing the window while connected asks first",
       connected,
       U{U::CloseWindow{}},
       moved(connected, State::confirmEndSession()),
       {E{E::ConfirmEndSession{}}}},
      {"closing the window while connected without the question",
       noConfirm,
       U{U::CloseWindow{}},
       moved(noConfirm, State::disconnecting()),
       {E{E::EndSupportAndClose{}}}},
      {"closing the window elsewhere never asks",
       inState(State::authorizing()),
       U{U::CloseWindow{}},
       inState(State::disconnecting()),
       {E{E::EndSupportAndClose{}}}},
      {"closing the window from confirmEndSession never asks again",
       inState(State::confirmEndSession()),
       U{U::CloseWindow{}},
       inState(State::disconnecting()),
       {E{E::EndSupportAndClose{}}}},
      {"close",
       inState(State::disconnected()),
       U{U::Close{}},
       inState(State::autoclosing(0)),
       {E{E::Close{0}}}},
  });
}

TEST(ClientReducerTest, NetworkChangesInEveryState) {
  const std::vector<ClientEffect> lost = {status(Kind::lostNetwork), status(Kind::waitingForNetwork)};
  const ClientEffect lostTogether =
      E{E::ReportStatuses{{BrieflogEvent(Kind::lostNetwork), BrieflogEvent(Kind::waitingForNetwork)}}};
  std::vector<Row> rows;
  for (const State& state : allStates()) {
    const ClientModel model = inState(state);
    const SK kind = state.kind();
    const std::string name = state.description();
    // Lost.
    if (kind == SK::connected || kind == SK::autoclosing)
      rows.push_back({"lost in " + name, model, X{X::NetworkChanged{false}}, std::nullopt, {lostTogether}});
    else if (kind == SK::initial)
      rows.push_back({"lost in " + name, model, X{X::NetworkChanged{false}},
                      moved(model, State::offline(State::prompting())), lost});
    else
      rows.push_back(
          {"lost in " + name, model, X{X::NetworkChanged{false}}, moved(model, State::offline(state)), lost});
    // Restored.
    switch (kind) {
      case SK::connected:
      case SK::autoclosing:
        rows.push_back({"restored in " + name,
                        model,
                        X{X::NetworkChanged{true}},
                        std::nullopt,
                        {status(Kind::networkRestored)}});
        break;
      case SK::offline:
        rows.push_back({"restored in " + name,
                        model,
                        X{X::NetworkChanged{true}},
                        moved(model, *state.previous()),
                        {status(Kind::networkRestored)}});
        break;
      case SK::confirmEndSession:
      case SK::disconnecting:
      case SK::leaving:
      case SK::disconnected:
      case SK::sessionEnded:
      case SK::closed:
        rows.push_back(
            {"restored keeps the end in " + name, model, X{X::NetworkChanged{true}}, std::nullopt, {}});
        break;
      default:
        rows.push_back(
            {"restored in " + name, model, X{X::NetworkChanged{true}}, moved(model, State::prompting()), {}});
    }
  }
  expectRows(rows);
}

TEST(ClientReducerTest, NetworkRoundTripsAndNesting) {
  // A loss before anything happened remembers the prompt.
  const ClientModel start;
  const ClientModel offline = *reduceClient(start, X{X::NetworkChanged{false}}).model;
  EXPECT_EQ(offline.state, State::offline(State::prompting()));
  EXPECT_EQ(reduceClient(offline, X{X::NetworkChanged{true}}).model->state, State::prompting());
  // A second loss while offline nests.
  const ClientModel twice = *reduceClient(offline, X{X::NetworkChanged{false}}).model;
  EXPECT_EQ(twice.stateDescription(), "offline(prev: offline(prev: prompting))");
  EXPECT_EQ(reduceClient(twice, X{X::NetworkChanged{true}}).model->state, offline.state);
}

TEST(ClientReducerTest, ExternalFlagsAndRetry) {
  const ClientModel model = inState(State::authorizing());
  expectRows({
      {"bypass consent from the launch or the agent holds for every session",
       model,
       X{X::BypassConfirmConsent{}},
       with(model,
            [](ClientModel& m) {
              m.confirmConsent = false;
              m.confirmConsentAtLaunch = false;
            }),
       {}},
      {"bypass consent stored for the session holds for that session only",
       model,
       X{X::BypassConfirmConsent{.storedForSession = true}},
       with(model, [](ClientModel& m) { m.confirmConsent = false; }),
       {}},
      {"bypass end question",
       model,
       X{X::BypassConfirmEndSession{}},
       with(model, [](ClientModel& m) { m.confirmEndSession = false; }),
       {}},
      {"require end question",
       with(model, [](ClientModel& m) { m.confirmEndSession = false; }),
       X{X::RequireConfirmEndSession{}},
       model,
       {}},
      {"bypass auto close",
       model,
       X{X::BypassAutoClose{}},
       with(model, [](ClientModel& m) { m.confirmAutoClose = false; }),
       {}},
      {"retry with the session identifier",
       inState(State::prompting(), "123456789"),
       X{X::RetrySession{}},
       inState(State::discovering(), "abc-session"),
       {E{E::DiscoverSession{"abc-session"}}},
       "abc-session"},
      {"a retry asks for consent again unless the launch said not to",
       with(inState(State::prompting(), "123456789"), [](ClientModel& m) { m.confirmConsent = false; }),
       X{X::RetrySession{}},
       inState(State::discovering(), "abc-session"),
       {E{E::DiscoverSession{"abc-session"}}},
       "abc-session"},
      {"a retry keeps the launch's bypass",
       with(inState(State::prompting(), "123456789"),
            [](ClientModel& m) {
              m.confirmConsent = false;
              m.confirmConsentAtLaunch = false;
            }),
       X{X::RetrySession{}},
       with(inState(State::discovering(), "abc-session"),
            [](ClientModel& m) {
              m.confirmConsent = false;
              m.confirmConsentAtLaunch = false;
            }),
       {E{E::DiscoverSession{"abc-session"}}},
       "abc-session"},
      {"retry without an identifier",
       inState(State::prompting(), "123456789"),
       X{X::RetrySession{}},
       inState(State::discovering(), ""),
       {E{E::DiscoverSession{""}}}},
  });
}

TEST(ClientReducerTest, DiscoveryValidationAndStart) {
  const ClientModel discovering = inState(State::discovering());
  const ClientModel onFail = with(discovering, [](ClientModel& m) { m.disconnectOnFail = true; });
  const ClientModel onFailNoCountdown = with(onFail, [](ClientModel& m) { m.confirmAutoClose = false; });
  const ClientModel validating = inState(State::validatingDevice());
  const ClientModel noConsent = with(validating, [](ClientModel& m) { m.confirmConsent = false; });
  const Reason notFound = Reason::networkError("session not found", 400);
  expectRows({
      {"discovered",
       discovering,
       F{F::DidDiscoverSession{}},
       validating,
       {E{E::ValidateDevice{}}, E{E::SaveIgnoreCertWarninigIDs{}}}},
      {"discovery failed with a reason keeps the code",
       discovering,
       F{F::DidFailToDiscoverSession{notFound}},
       inState(State::prompting()),
       {E{E::HandleDiscoveryFailure{notFound}}}},
      {"discovery fell back without a reason",
       discovering,
       F{F::DidFailToDiscoverSession{std::nullopt}},
       inState(State::prompting()),
       {}},
      {"discovery failed from the command line counts down",
       onFail,
       F{F::DidFailToDiscoverSession{notFound}},
       moved(onFail, State::disconnected()),
       {E{E::StartAutoClose{10}}}},
      {"discovery failed from the command line without a countdown",
       onFailNoCountdown,
       F{F::DidFailToDiscoverSession{std::nullopt}},
       moved(onFailNoCountdown, State::disconnected()),
       {E{E::StopServices{}}}},
      {"validation failed empties the code",
       validating,
       F{F::DidFailValidatingDevice{"no certificate"}},
       inState(State::prompting(), ""),
       {E{E::HandleDeviceValidationFailed{"no certificate"}}}},
      {"validated: consent",
       validating,
       F{F::DidValidateDevice{}},
       inState(State::authorizing()),
       {E{E::StartAuthorizationMonitor{}}}},
      {"validated: no consent needed",
       noConsent,
       F{F::DidValidateDevice{}},
       moved(noConsent, State::permissionsAllowed()),
       {E{E::StartSession{false}}}},
      {"validation skipped: consent",
       validating,
       F{F::DidSkipValidationDevice{}},
       inState(State::authorizing()),
       {E{E::StartAuthorizationMonitor{}}}},
      {"validation skipped: no consent needed",
       noConsent,
       F{F::DidSkipValidationDevice{}},
       moved(noConsent, State::permissionsAllowed()),
       {E{E::StartSession{false}}}},
      {"connection started",
       inState(State::permissionsAllowed()),
       F{F::DidStartConnection{}},
       inState(State::connecting()),
       {}},
      {"session started",
       inState(State::connecting()),
       F{F::DidStartSession{}},
       inState(State::connected()),
       {E{E::DetectOtherInstallations{}}, E{E::SaveIgnoreCertWarninigIDs{}}}},
      {"start failed empties the code",
       inState(State::connecting()),
       F{F::DidFailToStartSession{""}},
       inState(State::prompting(), ""),
       {E{E::HandleSessionInitiationFailure{""}}}},
      {"services stopped",
       inState(State::autoclosing(0)),
       F{F::DidStopServices{}},
       inState(State::closed()),
       {}},
  });
}

TEST(ClientReducerTest, ConsentTimeoutOnlyWhileAuthorizing) {
  std::vector<Row> rows;
  for (const State& state : allStates()) {
    const ClientModel model = inState(state);
    if (state.kind() == SK::authorizing)
      rows.push_back({"timeout in " + state.description(),
                      model,
                      F{F::DidExceedAuthorizationTimeout{}},
                      std::nullopt,
                      {E{E::CheckAuthorizationProgress{}}}});
    else
      rows.push_back({"timeout in " + state.description(),
                      model,
                      F{F::DidExceedAuthorizationTimeout{}},
                      std::nullopt,
                      {}});
  }
  expectRows(rows);
}

TEST(ClientReducerTest, EndQuestionCertificateAndCountdown) {
  const ClientModel question = inState(State::confirmEndSession());
  const ClientModel ended = inState(State::sessionEnded(true));
  expectRows({
      {"end confirmed closes without a countdown",
       question,
       F{F::DidConfirmEndSession{true}},
       with(question,
            [](ClientModel& m) {
              m.state = State::disconnecting();
              m.confirmAutoClose = false;
            }),
       {E{E::EndSupport{}}}},
      {"end declined", question, F{F::DidConfirmEndSession{false}}, inState(State::connected()), {}},
      {"certificate accepted",
       inState(State::discovering()),
       F{F::DidProceedWithInvalidCertificate{true}},
       with(inState(State::discovering()), [](ClientModel& m) { m.ignoreInvalidCertificate = true; }),
       {}},
      {"certificate refused closes",
       inState(State::discovering()),
       F{F::DidProceedWithInvalidCertificate{false}},
       with(inState(State::discovering()), [](ClientModel& m) { m.ignoreInvalidCertificate = false; }),
       {E{E::Close{0}}}},
      {"countdown step",
       inState(State::disconnected()),
       F{F::DidUpdateAutoClose{5}},
       inState(State::autoclosing(5)),
       {E{E::Close{5}}}},
      {"countdown step from a step",
       inState(State::autoclosing(5)),
       F{F::DidUpdateAutoClose{4}},
       inState(State::autoclosing(4)),
       {E{E::Close{4}}}},
      {"countdown on the session-ended screen keeps it",
       ended,
       F{F::DidUpdateAutoClose{3}},
       std::nullopt,
       {E{E::Close{3}}}},
  });
}

TEST(ClientReducerTest, SessionEndInEveryState) {
  std::vector<Row> rows;
  for (const bool autoClose : {true, false}) {
    for (const State& state : allStates()) {
      const ClientModel model = with(inState(state), [&](ClientModel& m) { m.confirmAutoClose = autoClose; });
      const std::string name = state.description() + (autoClose ? " with countdown" : " without countdown");
      const ClientEvent event = F{F::DidEndSession{}};
      const ClientEffect stop = E{E::StopServices{}};
      switch (state.kind()) {
        case SK::prompting:
        case SK::discovering:
        case SK::connecting:
        case SK::leaving:
        case SK::offline:
          rows.push_back({name,
                          model,
                          event,
                          with(model,
                               [](ClientModel& m) {
                                 m.state = State::prompting();
                                 m.sessionPin = "";
                               }),
                          {}});
          break;
        case SK::authorizing:
          rows.push_back({name,
                          model,
                          event,
                          moved(model, State::disconnected()),
                          {autoClose ? E{E::StartAutoClose{10}} : stop}});
          break;
        case SK::connected:
        case SK::disconnecting:
          rows.push_back({name,
                          model,
                          event,
                          moved(model, State::disconnected()),
                          {autoClose ? E{E::StartAutoClose{std::nullopt}} : stop}});
          break;
        case SK::confirmEndSession:
          rows.push_back(
              {name,
               model,
               event,
               moved(model, State::disconnected()),
               {E{E::CancelConfirmEndSession{}}, autoClose ? E{E::StartAutoClose{std::nullopt}} : stop}});
          break;
        default:
          rows.push_back({name, model, event, std::nullopt, {}});
      }
    }
  }
  expectRows(rows);
}

TEST(ClientReducerTest, ImmediateEndStopsAtOnceWhenTheSessionIsDown) {
  ClientModel model = inState(State::connected());
  model = *reduceClient(model, U{U::EndSessionAndCloseImmediately{}}).model;
  const ClientUpdate end = reduceClient(model, F{F::DidEndSession{}});
  EXPECT_EQ(end.model->state, State::disconnected());
  EXPECT_EQ(end.effects, std::vector<ClientEffect>{E{E::StopServices{}}});
}

}  // namespace
}  // namespace orvanta
