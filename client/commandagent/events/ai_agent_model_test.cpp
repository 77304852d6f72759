#include "client/commandagent/events/ai_agent_model.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

AIShellCommand entry(std::string jobId, AIShellCommandStatus status) {
  AIShellCommandRequest request;
  request.jobId = std::move(jobId);
  request.command = "true";
  auto command = AIShellCommand::queuedFrom(request, AIAgentDate{});
  command.status = status;
  return command;
}

TEST(AIAgentModelTest, StatusFromRawValueAcceptsExactlyTheFourTexts) {
  struct Case {
    std::string raw;
    std::optional<AIShellCommandStatus> expected;
  };
  for (const auto& c : std::vector<Case>{{"queued", AIShellCommandStatus::queued},
                                         {"running", AIShellCommandStatus::running},
                                         {"completed", AIShellCommandStatus::completed},
                                         {"failed", AIShellCommandStatus::failed},
                                         {"Running", std::nullopt},
                                         {"", std::nullopt},
                                         {"running ", std::nullopt}}) {
    EXPECT_EQ(aiShellCommandStatusFromRaw(c.raw), c.expected) << c.raw;
    if (c.expected) {
      EXPECT_EQ(rawValue(*c.expected), c.raw);
    }
  }
}

TEST(AIAgentModelTest, DescriptionNamesStateAndCount) {
  AIAgentModel model;
  EXPECT_EQ(model.stateDescription(), "state: disabled commands: 0");
  model.state = AIAgentModel::State::executing;
  model.commands = {entry("a", AIShellCommandStatus::running), entry("b", AIShellCommandStatus::queued)};
  EXPECT_EQ(model.stateDescription(), "state: executing commands: 2");
  EXPECT_EQ(AIAgentModel::ElevatedSessionState::failed("no").description(), "failed(no)");
  EXPECT_EQ(AIAgentModel::ElevatedSessionState::waitingForPassword().description(), "waitingForPassword");
}

TEST(AIAgentModelTest, EqualityComparesEveryField) {
  using S = AIAgentModel::ElevatedSessionState;
  EXPECT_EQ(S::idle(), S::idle());
  EXPECT_EQ(S(), S::idle());
  EXPECT_NE(S::failed("a"), S::failed("b"));
  EXPECT_EQ(S::failed("a"), S::failed("a"));
  EXPECT_NE(S::ready(), S::launching());

  AIAgentModel left;
  left.commands = {entry("a", AIShellCommandStatus::running)};
  AIAgentModel right = left;
  EXPECT_EQ(left, right);
  right.commands[0].stdoutText = "x";
  EXPECT_NE(left, right);
  right = left;
  right.commands[0].request.receivedAt = AIAgentDate(std::chrono::duration<double>(1.5));
  EXPECT_NE(left, right);
  right = left;
  right.elevatedSessionState = S::failed("");
  EXPECT_NE(left, right);
}

TEST(AIAgentModelTest, ANewEntryIsQueuedWithNothingReported) {
  AIShellCommandRequest request;
  request.jobId = "j";
  request.command = "ls";
  const AIAgentDate now(std::chrono::duration<double>(100.25));
  auto command = AIShellCommand::queuedFrom(request, now);
  EXPECT_EQ(command.status, AIShellCommandStatus::queued);
  EXPECT_EQ(command.queuedAt, now);
  EXPECT_FALSE(command.startedAt || command.completedAt || command.lastStatusAt || command.exitCode);
  EXPECT_TRUE(command.stdoutText.empty() && command.stderrText.empty());
}

TEST(AIAgentModelTest, DerivedStateRules) {
  using St = AIShellCommandStatus;
  using M = AIAgentModel;
  struct Case {
    std::vector<AIShellCommand> commands;
    M::State running, active;
  };
  const std::vector<Case> cases{
      {{}, M::State::enabled, M::State::enabled},
      {{entry("a", St::queued)}, M::State::enabled, M::State::executing},
      {{entry("a", St::running)}, M::State::executing, M::State::executing},
      {{entry("a", St::completed), entry("b", St::failed)}, M::State::enabled, M::State::enabled},
      {{entry("a", St::failed), entry("b", St::queued)}, M::State::enabled, M::State::executing},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(M::runningRule(cases[i].commands), cases[i].running) << i;
    EXPECT_EQ(M::activeRule(cases[i].commands), cases[i].active) << i;
  }

  std::vector<AIShellCommand> onlyOne{entry("x", St::completed)};
  onlyOne[0].sequence = 4;
  EXPECT_EQ(M::removalRule(onlyOne, 4), M::State::enabled);
  EXPECT_TRUE(onlyOne.empty());
  // The same job id twice: only the entry with the sequence goes.
  std::vector<AIShellCommand> repeated{entry("x", St::completed), entry("x", St::queued)};
  repeated[0].sequence = 1;
  repeated[1].sequence = 2;
  EXPECT_EQ(M::removalRule(repeated, 1), M::State::executing);
  ASSERT_EQ(repeated.size(), 1u);
  EXPECT_EQ(repeated[0].sequence, 2u);
}

TEST(AIAgentModelTest, OnlyTheAdminRoleRunsElevated) {
  struct Case {
    std::optional<std::string> role;
    bool elevated;
  };
  for (const auto& c : std::vector<Case>{{"admin", true},
                                         {"ADMIN", true},
                                         {"Admin", true},
                                         {"administrator", false},
                                         {" admin", false},
                                         {"", false},
                                         {std::nullopt, false}}) {
    AIShellCommandRequest request;
    request.role = c.role;
    EXPECT_EQ(request.runsElevated(), c.elevated) << c.role.value_or("<none>");
  }
}

}  // namespace
}  // namespace orvanta
