// The AI agent end to end: the technician's "powershell" publication arrives through the Node peer's session
// server, the loop runs it for real (headless bash) and the "running" status and the result go back on the
// session socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "client/commandagent/ai_agent_command_runner.h"
#include "client/commandagent/ai_agent_controller.h"
#include "tests/integration/joined_session_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

class AIAgentSessionTest : public test::JoinedSessionTest {
 protected:
  void TearDown() override {
    if (controller_)
      controller_->stop();
    test::JoinedSessionTest::TearDown();
  }

  // Joins a started session with the "ai_agent" feature as given and starts the loop on the real executor.
  void joinWithFeature(bool aiAgentFeature) {
    SessionModel session;
    session.state = SessionModel::SessionState::started();
    session.sessionConfig = SupportConfig{};
    session.sessionConfig->sessionFeatures.aiAgent = aiAgentFeature;
    join(session);
    AIAgentShellCommandExecutor::Options options;
    options.outputPollInterval = 0.2;
    options.commandTimeout = 60;
    controller_ = makeController<AIAgentController>(AIAgentController::Dependencies{
        .services = registry_,
        .runner = std::make_shared<ShellCommandRunner>(options),
        .publishUACState = {},  // the room-settings channel's own
        .scheduler = nullptr,
    });
    controller_->start();
  }

  // The commands sent on "ai_agent" (other channels send theirs on the same socket).
  Json agentCommands() {
    Json found = Json::array();
    for (const auto& command : commandsSent())
      if (command[0] == "ai_agent")
        found.push_back(command);
    return found;
  }
  // The values published under "uac_state" on "roomsettings".
  Json uacStates() {
    Json found = Json::array();
    for (const auto& entry : peer_->log(nsp_)) {
      const auto& args = entry.value("args", Json::array());
      if (entry.value("event", "") == "request-set" && args.size() == 2 && args[0] == "roomsettings" &&
          args[1].is_array() && !args[1].empty() && args[1][0] == "uac_state")
        found.push_back(args[1][1]);
    }
    return found;
  }

  test::LogCapture log_;
  std::shared_ptr<AIAgentController> controller_;
};

TEST_F(AIAgentSessionTest, TheTechniciansCommandRunsAndItsStatusAndResultComeBack) {
  joinWithFeature(true);
  ASSERT_TRUE(test::eventually([&] { return controller_->model().state == AIAgentModel::State::enabled; }));
  // Enabling and the channel's own subscription may both publish before the first acknowledgement is back.
  ASSERT_TRUE(test::eventually([&] { return !uacStates().empty(); }, 15s));
  for (const auto& state : uacStates())
    EXPECT_EQ(state, Json("granted"));

  EXPECT_EQ(
      peer_->emit(nsp_, "pub", Json::parse(R"(["ai_agent", {"s": "tech-1", "value": {"command": "echo hi",
                                        "job_id": "J1"}}, "powershell"])")),
      1);
  ASSERT_TRUE(test::eventually([&] { return agentCommands().size() >= 2; }, 30s));
  const Json commands = agentCommands();
  ASSERT_EQ(commands.size(), 2u) << commands.dump();
  EXPECT_EQ(commands[0].dump(),
            R"(["ai_agent","powershell_tool_status",{"job_id":"J1","status":"running"}])");
  EXPECT_EQ(commands[1].dump(),
            R"(["ai_agent","powershell_tool_result",)"
            R"({"job_id":"J1","exit_code":0,"stdout":"hi\n","stderr":"","success":true}])");
  // The peer acknowledged the result: the entry is removed and the loop is idle again.
  EXPECT_TRUE(test::eventually([&] { return controller_->model().commands.empty(); }));
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::enabled);
}

TEST_F(AIAgentSessionTest, WithTheFeatureOffNothingRunsAndNothingIsAnswered) {
  joinWithFeature(false);
  EXPECT_EQ(
      peer_->emit(nsp_, "pub", Json::parse(R"(["ai_agent", {"value": {"command": "echo hi", "job_id": "J2"}},
                                        "powershell"])")),
      1);
  ASSERT_TRUE(log_.waitForContaining("AIAgent Channel", "Received AI agent command jobId=J2", 15s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(agentCommands().empty()) << agentCommands().dump();
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::disabled);
  EXPECT_TRUE(uacStates().empty());
}

}  // namespace
}  // namespace orvanta
