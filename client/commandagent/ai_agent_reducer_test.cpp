#include "client/commandagent/ai_agent_reducer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const AIAgentModel& model, std::ostream* out) {
  *out << model.stateDescription() << " elevated: " << model.elevatedSessionState.description() << " [";
  for (const auto& entry : model.commands)
    *out << " #" << entry.sequence << ":" << entry.request.jobId << ":" << rawValue(entry.status);
  *out << " ]";
}
void PrintTo(const AIAgentEffect& effect, std::ostream* out) {
  *out << std::visit([](const auto& item) { return item.description(); }, effect.value);
}

namespace {

using Model = AIAgentModel;
using State = Model::State;
using Feedback = AIAgentEffectsFeedbackEvent;
using Elevated = Model::ElevatedSessionState;
using Case = test::ReducerCase<Model, AIAgentEvent, AIAgentEffect>;
using Kind = SessionModel::SessionState::Kind;

const AIAgentDate kT0{std::chrono::duration<double>(1'700'000'000.0)};
const AIAgentDate kT1 = kT0 + std::chrono::duration<double>(1.5);

AIShellCommandRequest request(std::string jobId) {
  AIShellCommandRequest value;
  value.jobId = std::move(jobId);
  value.command = "uptime";
  return value;
}

AIShellCommand entry(std::uint64_t sequence, std::string jobId, AIShellCommandStatus status) {
  auto command = AIShellCommand::queuedFrom(request(std::move(jobId)), kT0, sequence);
  command.status = status;
  if (status != AIShellCommandStatus::queued) {
    command.startedAt = kT0;
    command.lastStatusAt = kT0;
  }
  return command;
}

Model model(State state, std::vector<AIShellCommand> commands = {}, Elevated elevated = Elevated::idle()) {
  Model value;
  value.state = state;
  value.commands = std::move(commands);
  value.elevatedSessionState = std::move(elevated);
  return value;
}

AIAgentEvent feedback(auto item) {
  return AIAgentEvent(Feedback{std::move(item)});
}
AIAgentEvent flag(bool enabled) {
  return AIAgentEvent(AIAgentExternalEvent{AIAgentExternalEvent::FeatureFlagChanged{enabled}});
}
AIAgentEffect effect(auto item) {
  return AIAgentEffect{std::move(item)};
}

TEST(AIAgentReducerTest, TheFeatureSwitchTurnsTheAgentOnOnceAndOffWithItsQueue) {
  const auto running = entry(1, "J1", AIShellCommandStatus::running);
  const auto queued = entry(2, "J2", AIShellCommandStatus::queued);
  test::expectReducerTable(&reduceAIAgent,
                           std::vector<Case>{
                               {"on from disabled",
                                model(State::disabled),
                                flag(true),
                                model(State::enabled),
                                {effect(AIAgentEffect::Enable{})}},
                               {"on again", model(State::enabled), flag(true), model(State::enabled), {}},
                               {"on while executing",
                                model(State::executing, {running}),
                                flag(true),
                                model(State::executing, {running}),
                                {}},
                               {"off drops the queue and the session state",
                                model(State::executing, {running, queued}, Elevated::ready()),
                                flag(false),
                                model(State::disabled),
                                {effect(AIAgentEffect::Disable{})}},
                               {"off again", model(State::disabled), flag(false), model(State::disabled), {}},
                               {"didEnable sets the state by what runs",
                                model(State::disabled),
                                feedback(Feedback::DidEnable{}),
                                model(State::enabled),
                                {}},
                               {"didDisable",
                                model(State::executing, {running}, Elevated::launching()),
                                feedback(Feedback::DidDisable{}),
                                model(State::disabled),
                                {}},
                           });
}

TEST(AIAgentReducerTest, CommandsMoveThroughTheQueueByTheirSequence) {
  const auto request1 = request("J1");
  auto receivedFirst = entry(1, "J1", AIShellCommandStatus::queued);
  auto started = receivedFirst;
  started.status = AIShellCommandStatus::running;
  started.startedAt = kT1;
  started.lastStatusAt = kT1;
  auto updated = started;
  updated.stdoutText = "partial";
  updated.stderrText = "warn";
  auto finished = started;
  finished.status = AIShellCommandStatus::failed;
  finished.exitCode = 2;
  finished.stdoutText = "out";
  finished.stderrText = "err";
  finished.completedAt = kT1;
  auto succeeded = finished;
  succeeded.status = AIShellCommandStatus::completed;
  succeeded.exitCode = 0;
  // The same job id again is its own entry.
  const auto sameJobQueued = entry(2, "J1", AIShellCommandStatus::queued);
  auto sameJobStarted = sameJobQueued;
  sameJobStarted.status = AIShellCommandStatus::running;
  sameJobStarted.startedAt = kT1;
  sameJobStarted.lastStatusAt = kT1;

  // A queue that is full: a running command and the greatest number waiting behind it.
  std::vector<AIShellCommand> full{entry(1, "R", AIShellCommandStatus::running)};
  for (std::uint64_t i = 0; i < Model::kMaximumQueuedCommands; ++i)
    full.push_back(entry(2 + i, "Q" + std::to_string(i), AIShellCommandStatus::queued));
  std::vector<AIShellCommand> oneBelow(full.begin(), full.end() - 1);
  std::vector<AIShellCommand> oneBelowPlusNew = oneBelow;
  oneBelowPlusNew.push_back(entry(500, "J1", AIShellCommandStatus::queued));

  test::expectReducerTable(&reduceAIAgent,
                           std::vector<Case>{
                               {"a full queue refuses a new request",
                                model(State::executing, full),
                                feedback(Feedback::DidReceiveCommand{request1, 500, kT0}),
                                model(State::executing, full),
                                {}},
                               {"one below full takes it",
                                model(State::executing, oneBelow),
                                feedback(Feedback::DidReceiveCommand{request1, 500, kT0}),
                                model(State::executing, oneBelowPlusNew),
                                {effect(AIAgentEffect::ExecuteNextCommand{})}},
                               {"a request is queued and asks for a run",
                                model(State::enabled),
                                feedback(Feedback::DidReceiveCommand{request1, 1, kT0}),
                                model(State::executing, {receivedFirst}),
                                {effect(AIAgentEffect::ExecuteNextCommand{})}},
                               {"dropped while off",
                                model(State::disabled),
                                feedback(Feedback::DidReceiveCommand{request1, 1, kT0}),
                                model(State::disabled),
                                {}},
                               {"started",
                                model(State::executing, {receivedFirst, sameJobQueued}),
                                feedback(Feedback::DidStartCommand{1, kT1}),
                                model(State::executing, {started, sameJobQueued}),
                                {}},
                               {"output replaces the texts",
                                model(State::executing, {started}),
                                feedback(Feedback::DidUpdateCommandOutput{1, "partial", "warn", kT1}),
                                model(State::executing, {updated}),
                                {}},
                               {"a non-zero exit fails the entry and ends executing",
                                model(State::executing, {started}),
                                feedback(Feedback::DidFinishCommand{1, 2, "out", "err", kT1}),
                                model(State::enabled, {finished}),
                                {}},
                               {"exit 0 completes it",
                                model(State::executing, {started}),
                                feedback(Feedback::DidFinishCommand{1, 0, "out", "err", kT1}),
                                model(State::enabled, {succeeded}),
                                {}},
                               {"a finished entry with a queued one behind stays executing",
                                model(State::executing, {started, sameJobQueued}),
                                feedback(Feedback::DidFinishCommand{1, 0, "out", "err", kT1}),
                                model(State::executing, {succeeded, sameJobQueued}),
                                {}},
                               {"removal takes only its own entry and asks for the next",
                                model(State::executing, {succeeded, sameJobQueued}),
                                feedback(Feedback::DidRemoveCommand{1}),
                                model(State::executing, {sameJobQueued}),
                                {effect(AIAgentEffect::ExecuteNextCommand{})}},
                               {"the same job id starts on its own",
                                model(State::executing, {succeeded, sameJobQueued}),
                                feedback(Feedback::DidStartCommand{2, kT1}),
                                model(State::executing, {succeeded, sameJobStarted}),
                                {}},
                               {"the last removal",
                                model(State::enabled, {succeeded}),
                                feedback(Feedback::DidRemoveCommand{1}),
                                model(State::enabled),
                                {effect(AIAgentEffect::ExecuteNextCommand{})}},
                           });
}

TEST(AIAgentReducerTest, LateUpdatesOfACancelledCommandChangeNothingWhileOff) {
  const auto off = model(State::disabled, {}, Elevated::idle());
  test::expectReducerTable(
      &reduceAIAgent,
      std::vector<Case>{
          {"start", off, feedback(Feedback::DidStartCommand{1, kT1}), off, {}},
          {"output", off, feedback(Feedback::DidUpdateCommandOutput{1, "o", "e", kT1}), off, {}},
          {"finish", off, feedback(Feedback::DidFinishCommand{1, -1, "", "cancelled", kT1}), off, {}},
          {"removal starts nothing", off, feedback(Feedback::DidRemoveCommand{1}), off, {}},
      });
}

TEST(AIAgentReducerTest, TheElevatedSessionAndTheFocusRequestInEveryState) {
  const auto running = entry(1, "J1", AIShellCommandStatus::running);
  test::expectReducerTable(
      &reduceAIAgent, std::vector<Case>{
                          {"state while off",
                           model(State::disabled),
                           feedback(Feedback::DidUpdateElevatedSessionState{Elevated::failed("no")}),
                           model(State::disabled, {}, Elevated::failed("no")),
                           {}},
                          {"state while running",
                           model(State::executing, {running}),
                           feedback(Feedback::DidUpdateElevatedSessionState{Elevated::waitingForPassword()}),
                           model(State::executing, {running}, Elevated::waitingForPassword()),
                           {}},
                          {"focus",
                           model(State::enabled),
                           AIAgentEvent(AIAgentUserEvent{AIAgentUserEvent::FocusElevatedTerminal{}}),
                           model(State::enabled),
                           {effect(AIAgentEffect::FocusElevatedTerminal{})}},
                      });
}

TEST(AIAgentFeatureRuleTest, OnlyAJoinedSessionWithTheFeatureTakesCommands) {
  struct Row {
    SessionModel::SessionState state;
    bool expected;
  };
  const std::vector<Row> rows = {
      {SessionModel::SessionState::failedToInitiate(SessionModel::SessionInitiationFailureReason()), false},
      {SessionModel::SessionState::failedToJoinMeeting("x"), false},
      {SessionModel::SessionState::notStarted(), false},
      {SessionModel::SessionState::initiating(), false},
      {SessionModel::SessionState::initiated(), false},
      {SessionModel::SessionState::joiningMeeting(), false},
      {SessionModel::SessionState::joinedMeeting(), true},
      {SessionModel::SessionState::pausing(), true},
      {SessionModel::SessionState::resuming(), true},
      {SessionModel::SessionState::started(), true},
      {SessionModel::SessionState::paused(), true},
      {SessionModel::SessionState::stopping(), false},
      {SessionModel::SessionState::leaving(), true},
      {SessionModel::SessionState::streamingStopped(), false},
      {SessionModel::SessionState::disconnected(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state.description());
    SessionModel session;
    session.state = row.state;
    EXPECT_FALSE(aiAgentFeatureOn(session)) << "without a support configuration";
    session.sessionConfig = SupportConfig{};
    EXPECT_FALSE(aiAgentFeatureOn(session)) << "with the feature off";
    session.sessionConfig->sessionFeatures.aiAgent = true;
    EXPECT_EQ(aiAgentFeatureOn(session), row.expected);
  }
}

}  // namespace
}  // namespace orvanta
