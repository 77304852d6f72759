#include "client/transport/channels/ai_agent_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/commandagent/events/ai_shell_command_request.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using namespace std::chrono_literals;

class AiAgentChannelRecordingDelegate final : public AIAgentChannelDelegate {
 public:
  void didReceiveCommand(const AIShellCommandRequest& request) override {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  std::vector<AIShellCommandRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<AIShellCommandRequest> requests_;
};

class AIAgentChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { channel_->setDelegate(delegate_); }

  AIShellCommandRequest request(std::string jobId) {
    AIShellCommandRequest value;
    value.jobId = std::move(jobId);
    value.command = "uptime";
    return value;
  }

  test::FakeTransportRegistry registry_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::shared_ptr<AIAgentChannel> channel_ =
      std::make_shared<AIAgentChannel>(registry_.provider(), scheduler_);
  std::shared_ptr<AiAgentChannelRecordingDelegate> delegate_ =
      std::make_shared<AiAgentChannelRecordingDelegate>();
  test::LogCapture log_;
};

TEST_F(AIAgentChannelTest, APublishedCommandReachesTheDelegateAsItArrivesOnTheSocket) {
  // As routed: the channel name first, the item, then the key.
  channel_->handleEvent("pub", Json::parse(R"(["ai_agent", {"s": "conn-7", "value": {"command": "echo hi",
                                        "job_id": 42, "role": "admin", "keepterminal": "yes"}}, "powershell"])"),
                        {});
  auto requests = delegate_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, "echo hi");
  EXPECT_EQ(requests[0].jobId, "42");
  EXPECT_EQ(requests[0].connectionId, "conn-7");
  EXPECT_TRUE(requests[0].keepTerminal);
  EXPECT_EQ(requests[0].commandType, "powershell");
  EXPECT_TRUE(log_.waitFor("AIAgent Channel", "Received AI agent command jobId=42"));
  EXPECT_TRUE(log_.waitFor("AIAgent Channel", "AI agent command jobId=42: echo hi"));
  for (const auto& entry : log_.entries()) {
    if (entry.message.find("echo hi") != std::string::npos)
      EXPECT_EQ(entry.verbosity, LoggerVerbosity::debug) << entry.message;
  }
}

TEST_F(AIAgentChannelTest, PayloadsWithoutACommandAreReportedByTheirShapeAndNeverReachTheDelegate) {
  struct Row {
    const char* name;
    const char* data;
    const char* warning;
  };
  const std::vector<Row> rows = {
      {"key in another letter case", R"(["PowerShell", {"command": "rm -rf /tmp/x"}])",
       "Unknown AI agent pub key: PowerShell"},
      {"empty command", R"(["powershell", {"command": ""}])",
       "No AI agent shell commands found in payload: [string, {command: string}]"},
      {"secret in a command that is not text", R"(["powershell", {"command": {"token": "s3cr3t"}}])",
       "No AI agent shell commands found in payload: [string, {command: {token: string}}]"},
      {"a single value", R"(["ai_agent"])", "No AI agent shell commands found in payload: [string]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    channel_->handleCommandPayload(Json::parse(row.data));
    EXPECT_TRUE(log_.waitFor("AIAgent Channel", row.warning));
  }
  EXPECT_TRUE(delegate_->requests().empty());
  for (const auto& entry : log_.entries()) {
    EXPECT_EQ(entry.message.find("s3cr3t"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("rm -rf"), std::string::npos) << entry.message;
  }
}

TEST_F(AIAgentChannelTest, WithoutADelegateARequestIsLoggedAndDropped) {
  channel_->setDelegate({});
  channel_->handleCommandPayload(Json::parse(R"(["powershell", {"command": "ls", "job_id": "J9"}])"));
  EXPECT_TRUE(log_.waitFor("AIAgent Channel", "Received AI agent command jobId=J9"));
  EXPECT_TRUE(delegate_->requests().empty());
}

TEST_F(AIAgentChannelTest, StatusAndResultGoOutAsCommandsOnTheChannel) {
  channel_->sendStatus(request("J1"));
  auto limited = request("J2");
  limited.top = 1;
  channel_->sendResult(limited, -1, "a\nb", "boom\nmore", [] {});

  auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].event, "command");
  EXPECT_EQ(sent[0].items.dump(),
            R"(["ai_agent","powershell_tool_status",{"job_id":"J1","status":"running"}])");
  EXPECT_EQ(
      sent[1].items.dump(),
      R"(["ai_agent","powershell_tool_result",{"job_id":"J2","exit_code":-1,"stdout":"a","stderr":"boom",)"
      R"("success":false,"message":"boom"}])");
  sent[0].completion(Json::array({Json{{"ok", true}}}));
  EXPECT_TRUE(log_.waitFor("AIAgent Channel", R"(AI agent status ack: [{"ok":true}])"));
}

TEST_F(AIAgentChannelTest, TheResultCompletesOnceOnTheAcknowledgementOrAfterThreeSeconds) {
  std::atomic<int> acknowledged{0};
  std::atomic<int> timedOut{0};
  channel_->sendResult(request("ACK"), 0, "hi\n", "", [&] { ++acknowledged; });
  channel_->sendResult(request("LATE"), 0, "hi\n", "", [&] { ++timedOut; });
  auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 2u);

  sent[0].completion(Json::array({Json{{"ok", true}}}));
  EXPECT_EQ(acknowledged, 1);
  scheduler_->advance(2999ms);
  EXPECT_EQ(timedOut, 0);
  scheduler_->advance(1ms);
  EXPECT_EQ(timedOut, 1);
  EXPECT_EQ(acknowledged, 1);

  // The late acknowledgement is only logged.
  sent[1].completion(Json::array({Json{{"ok", true}}}));
  scheduler_->advance(10s);
  EXPECT_EQ(timedOut, 1);
  EXPECT_TRUE(log_.waitFor("AIAgent Channel", R"(AI agent result ack: [{"ok":true}])"));
}

TEST_F(AIAgentChannelTest, AResultThatCannotBeSentStillCompletesAfterThreeSeconds) {
  registry_.socket->manager = false;
  int completed = 0;
  channel_->sendResult(request("OFF"), 0, "", "", [&] { ++completed; });
  EXPECT_TRUE(registry_.socket->emitted().empty());
  scheduler_->advance(3s);
  EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace orvanta
