#include "client/commandagent/ai_agent_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/transport/channels/ai_agent_channel.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Json = platform::socketio::Json;

// Records the runs; the test plays the run threads by calling their callbacks.
class FakeRunner final : public AIAgentCommandRunner {
 public:
  struct Run {
    AIShellCommandRequest request;
    OutputCallback onOutput;
    Completion completion;
  };

  void execute(AIShellCommandRequest request, OutputCallback onOutput, Completion completion) override {
    std::lock_guard lock(mutex_);
    runs_.push_back({std::move(request), std::move(onOutput), std::move(completion)});
  }
  void cancelActiveCommand() override { ++cancels; }
  void stopSession() override { ++sessionStops; }
  void focusTerminal() override { ++focuses; }
  void setOnElevatedSessionStateChanged(StateCallback callback) override {
    stateCallback = std::move(callback);
  }

  std::vector<Run> runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  void finish(std::size_t index, std::int32_t exitCode, std::string out, std::string err) {
    AIAgentShellCommandExecutionResult result;
    result.exitCode = exitCode;
    result.stdoutText = std::move(out);
    result.stderrText = std::move(err);
    result.cleanup = [this] { ++cleanups; };
    runs().at(index).completion(std::move(result));
  }

  std::atomic<int> cancels{0};
  std::atomic<int> sessionStops{0};
  std::atomic<int> focuses{0};
  std::atomic<int> cleanups{0};
  StateCallback stateCallback;

 private:
  mutable std::mutex mutex_;
  std::vector<Run> runs_;
};

class OneChannelCommunication final : public ServiceBase, public CommunicationService {
 public:
  std::vector<std::shared_ptr<Channel>> channels() const override { return {channel}; }
  void subscribeChannels() override {}
  std::shared_ptr<Channel> channel;
};

class AIAgentControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.models->providesSession = true;
    communication_->channel = channel_;
    controller_ = makeController<AIAgentController>(AIAgentController::Dependencies{
        .services = registry_.registry,
        .runner = runner_,
        .publishUACState = [this] { ++uacPublications_; },
        .scheduler = scheduler_,
    });
    controller_->start();
  }
  void TearDown() override {
    controller_->stop();
    // Results still waiting for their acknowledgement hold the controller until their 3 s are over.
    scheduler_->advance(std::chrono::seconds(10));
  }

  void setSession(bool feature, SessionModel::SessionState state = SessionModel::SessionState::started()) {
    SessionModel session;
    session.state = state;
    session.sessionConfig = SupportConfig{};
    session.sessionConfig->sessionFeatures.aiAgent = feature;
    registry_.models->session->set(session);
    settle();
  }
  // Waits until the loop has handled everything posted so far (events post further events).
  void settle() {
    for (int i = 0; i < 5; ++i)
      controller_->dispatchQueue().sync([] {});
  }
  void publish(const std::string& jobId, const std::string& extra = "") {
    channel_->handleCommandPayload(
        Json::parse(R"(["ai_agent", {"value": {"command": "echo hi", "job_id": ")" + jobId + "\"" + extra +
                    R"(}}, "powershell"])"));
    settle();
  }
  // The commands sent on the socket, as "<command> <job_id>".
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& emitted : registry_.socket->emitted())
      out.push_back(emitted.items[1].get<std::string>() + " " +
                    emitted.items[2]["job_id"].get<std::string>());
    return out;
  }
  void acknowledge(std::size_t index) {
    registry_.socket->emitted().at(index).completion(Json::array({Json{{"ok", true}}}));
    settle();
  }

  std::shared_ptr<OneChannelCommunication> communication_ = std::make_shared<OneChannelCommunication>();
  test::FakeTransportRegistry registry_{communication_};
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::shared_ptr<AIAgentChannel> channel_ =
      std::make_shared<AIAgentChannel>(registry_.provider(), scheduler_);
  std::shared_ptr<FakeRunner> runner_ = std::make_shared<FakeRunner>();
  std::atomic<int> uacPublications_{0};
  std::shared_ptr<AIAgentController> controller_;
  test::LogCapture log_;
};

TEST_F(AIAgentControllerTest, TheSessionsFeatureSwitchesTheAgentAndItsChannel) {
  settle();
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::disabled);
  EXPECT_EQ(channel_->delegate(), nullptr);

  setSession(true);
  settle();
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::enabled);
  EXPECT_EQ(channel_->delegate(), controller_);
  EXPECT_EQ(uacPublications_, 1);
  setSession(true, SessionModel::SessionState::paused());
  settle();
  EXPECT_EQ(uacPublications_, 1) << "equal values enable only once";
  EXPECT_TRUE(log_.waitFor("AI Agent Controller", "AI agent enabled"));

  setSession(true, SessionModel::SessionState::stopping());
  settle();
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::disabled);
  EXPECT_EQ(channel_->delegate(), nullptr);
  EXPECT_EQ(runner_->cancels, 1);
  EXPECT_EQ(runner_->sessionStops, 1);
  EXPECT_TRUE(log_.waitFor("AI Agent Controller", "AI agent disabled"));
}

TEST_F(AIAgentControllerTest, ARequestWhileTheFeatureIsOffIsIgnoredWithAWarning) {
  setSession(true);
  settle();
  setSession(false);  // the delegate is still set until the loop turns off: the rule is read again
  controller_->didReceiveCommand(AIShellCommandRequest{.jobId = "J0", .command = "id"});
  settle();
  EXPECT_TRUE(
      log_.waitFor("AI Agent Controller", "Ignoring AI agent command because feature flag is disabled"));
  EXPECT_TRUE(runner_->runs().empty());
  EXPECT_TRUE(sent().empty());
}

TEST_F(AIAgentControllerTest, CommandsRunOneAtATimeAndTheNextWaitsForTheAcknowledgementOrThreeSeconds) {
  setSession(true);
  publish("J1");
  publish("J2");
  publish("J3");
  ASSERT_EQ(runner_->runs().size(), 1u);
  EXPECT_EQ(sent(), (std::vector<std::string>{"powershell_tool_status J1"}));

  runner_->finish(0, 0, "hi\n", "");
  settle();
  EXPECT_EQ(sent(), (std::vector<std::string>{"powershell_tool_status J1", "powershell_tool_result J1"}));
  EXPECT_EQ(runner_->runs().size(), 1u) << "the queued one starts only after the result was delivered";
  EXPECT_EQ(runner_->cleanups, 0);

  acknowledge(1);
  EXPECT_EQ(runner_->cleanups, 1);
  ASSERT_EQ(runner_->runs().size(), 2u);
  EXPECT_EQ(runner_->runs()[1].request.jobId, "J2");

  // Without an acknowledgement the result counts as delivered after 3 s.
  runner_->finish(1, 1, "", "no");
  settle();
  scheduler_->advance(2999ms);
  settle();
  EXPECT_EQ(runner_->runs().size(), 2u);
  scheduler_->advance(1ms);
  settle();
  ASSERT_EQ(runner_->runs().size(), 3u);
  EXPECT_EQ(runner_->runs()[2].request.jobId, "J3");
  EXPECT_EQ(runner_->cleanups, 2);
}

TEST_F(AIAgentControllerTest, ARequestArrivingWhileAResultAwaitsItsAcknowledgementStartsAtOnce) {
  setSession(true);
  publish("J1");
  runner_->finish(0, 0, "", "");
  settle();
  publish("J2");
  ASSERT_EQ(runner_->runs().size(), 2u);
  EXPECT_EQ(runner_->runs()[1].request.jobId, "J2");
}

TEST_F(AIAgentControllerTest, RunningIsSentAtMostOncePerStatusInterval) {
  setSession(true);
  publish("J1", R"(, "update_interval_ms": 500)");  // below the minimum: 1 s
  ASSERT_EQ(runner_->runs().size(), 1u);
  const auto output = runner_->runs()[0].onOutput;

  scheduler_->advance(400ms);
  output("a", "");
  settle();
  EXPECT_EQ(sent().size(), 1u) << "0.4 s after the start";
  scheduler_->advance(800ms);
  output("a\nb", "");
  settle();
  EXPECT_EQ(sent().size(), 2u) << "1.2 s after the last status";
  output("a\nb\nc", "");
  settle();
  EXPECT_EQ(sent().size(), 2u);
  EXPECT_EQ(controller_->model().commands.at(0).stdoutText, "a\nb\nc");
}

TEST_F(AIAgentControllerTest, TheStatusIntervalFollowsTheRequest) {
  struct Row {
    std::optional<std::int64_t> milliseconds;
    double seconds;
  };
  for (const auto& row : std::vector<Row>{{std::nullopt, 10}, {0, 10}, {-20, 10}, {500, 1}, {2500, 2.5}}) {
    AIShellCommandRequest request;
    request.updateIntervalMs = row.milliseconds;
    EXPECT_EQ(AIAgentController::statusInterval(request), row.seconds) << row.milliseconds.value_or(-1);
  }
}

TEST_F(AIAgentControllerTest, SwitchingOffDropsTheQueueCancelsTheRunAndStillSendsItsResult) {
  setSession(true);
  publish("J1");
  publish("J2");
  setSession(false);
  settle();
  EXPECT_EQ(runner_->cancels, 1);
  EXPECT_TRUE(controller_->model().commands.empty());

  runner_->finish(0, -1, "", "Command cancelled");
  settle();
  acknowledge(1);
  scheduler_->advance(5s);
  settle();
  EXPECT_EQ(sent(), (std::vector<std::string>{"powershell_tool_status J1", "powershell_tool_result J1"}));
  EXPECT_EQ(registry_.socket->emitted()[1].items[2]["message"], "Command cancelled");
  EXPECT_EQ(runner_->runs().size(), 1u) << "the dropped request never runs";
  EXPECT_EQ(runner_->cleanups, 1);
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::disabled);
}

TEST_F(AIAgentControllerTest, AnAcceptedCommandIsLoggedWithItsSenderButNotItsText) {
  setSession(true);
  channel_->handleCommandPayload(
      Json::parse(R"(["ai_agent", {"s": "conn-7", "value": {"command": "echo s3cr3t",
                                             "job_id": "J5", "role": "admin", "keepterminal": 1}}, "powershell"])"));
  settle();
  EXPECT_TRUE(
      log_.waitFor("AI Agent Controller",
                   "Accepted AI agent command jobId=J5 connectionId=conn-7 role=admin keepTerminal=true"));
  for (const auto& entry : log_.entries()) {
    if (entry.message.find("s3cr3t") != std::string::npos)
      EXPECT_EQ(entry.verbosity, LoggerVerbosity::debug) << entry.component << ": " << entry.message;
  }
}

TEST_F(AIAgentControllerTest, ARepeatedJobIdRunsAndIsAnsweredTwice) {
  setSession(true);
  publish("SAME");
  publish("SAME");
  runner_->finish(0, 0, "one", "");
  settle();
  acknowledge(1);
  ASSERT_EQ(runner_->runs().size(), 2u);
  runner_->finish(1, 0, "two", "");
  settle();
  auto emitted = registry_.socket->emitted();
  ASSERT_EQ(emitted.size(), 4u);
  EXPECT_EQ(emitted[1].items[2]["stdout"], "one");
  EXPECT_EQ(emitted[3].items[2]["stdout"], "two");
}

TEST_F(AIAgentControllerTest, TheElevatedSessionStateAndTheFocusRequestReachTheirEnds) {
  settle();
  ASSERT_TRUE(runner_->stateCallback);
  runner_->stateCallback(AIAgentModel::ElevatedSessionState::waitingForPassword());
  settle();
  EXPECT_EQ(controller_->model().elevatedSessionState,
            AIAgentModel::ElevatedSessionState::waitingForPassword());
  controller_->typedUserEventHandler()->handle(AIAgentUserEvent{AIAgentUserEvent::FocusElevatedTerminal{}});
  settle();
  EXPECT_EQ(runner_->focuses, 1);
}

}  // namespace
}  // namespace orvanta
