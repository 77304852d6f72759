#include "client/transport/channels/host_commands_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/transport/channel_test_registry.h"
#include "client/transport/channels/info_log_channel.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using Type = TransportModel::StreamingTransportType;
using platform::socketio::SocketIoStatus;

class HostCommandsChannelTest : public ::testing::Test {
 protected:
  test::ChannelTestRegistry registry_;
  std::shared_ptr<HostCommandsChannel> channel_ = registry_.make<HostCommandsChannel>();
  test::LogCapture log_;
};

TEST_F(HostCommandsChannelTest, EverySubscriptionAnswerAnnouncesTheHostTimeout) {
  const Json answer = Json::parse(R"([null, {"options": {}, "sharedData": {}}])");
  channel_->handleSubscribeAck(answer);
  channel_->handleSubscribeAck(answer);
  const auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& emit : sent) {
    EXPECT_EQ(emit.event, "command");
    EXPECT_EQ(emit.items, Json::parse(R"(["host_commands", "hostTimeout", 300000])"));
  }
}

TEST(HostCommandsArgumentsTest, StreamTypeAndEachFailoverReason) {
  struct Row {
    Type type;
    std::optional<StreamFailoverReason> reason;
    const char* json;
  };
  const std::vector<Row> rows = {
      {Type::webrtc, std::nullopt, R"({"streamType":"webRTC"})"},
      {Type::socket, std::nullopt, R"({"streamType":"tiles"})"},
      {Type::notinited, std::nullopt, R"({"streamType":"notinited"})"},
      {Type::socket, StreamFailoverReason::webrtcTimeout,
       R"j({"streamType":"tiles","failoverReason":"native-webrtc-timeout)"})j"},
      {Type::socket, StreamFailoverReason::webrtcFailed,
       R"j({"streamType":"tiles","failoverReason":"native-webrtc-failed)"})j"},
      {Type::socket, StreamFailoverReason::hostOnly,
       R"j({"streamType":"tiles","failoverReason":"native-host-only)"})j"},
      {Type::socket, StreamFailoverReason::loadLibraryFailed,
       R"j({"streamType":"tiles","failoverReason":"native-loadlibrary-failed)"})j"},
      {Type::webrtc, StreamFailoverReason::clientServerRequest,
       R"j({"streamType":"webRTC","failoverReason":"native-client-server-request)"})j"},
      {Type::socket, StreamFailoverReason::fpsStall,
       R"j({"streamType":"tiles","failoverReason":"native-fps-stall)"})j"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(HostCommandsChannel::streamStartedArguments(row.type, row.reason).dump(), row.json);
}

TEST_F(HostCommandsChannelTest, StreamStartedSendsTheModelsTypeAndTellsTheObserver) {
  int observed = 0;
  channel_->setStreamStartedObserver([&] { ++observed; });

  registry_.models->providesTransport = false;
  channel_->streamStarted(StreamFailoverReason::webrtcTimeout);
  EXPECT_TRUE(registry_.socket->emitted().empty());
  EXPECT_EQ(observed, 0);

  registry_.models->providesTransport = true;
  channel_->streamStarted();
  registry_.models->setTransport(Type::socket, SocketIoStatus::connected);
  channel_->streamStarted(StreamFailoverReason::webrtcTimeout);
  const auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].items, Json::parse(R"(["host_commands", "streamStarted", {"streamType": "notinited"}])"));
  EXPECT_EQ(
      sent[1].items.dump(),
      R"j(["host_commands","streamStarted",{"streamType":"tiles","failoverReason":"native-webrtc-timeout)"}])j");
  EXPECT_EQ(observed, 2);
  EXPECT_TRUE(log_.waitFor("HostCommands Channel", "streamStarted type: tiles)"));
}

TEST_F(HostCommandsChannelTest, EndMeetingGoesToCommandsOnlyInALiveSession) {
  struct Row {
    std::optional<SessionPlatform> platform;  // none: no support configuration
    const char* channel;
  };
  const std::vector<Row> rows = {
      {SessionPlatform::live, "commands"},
      {SessionPlatform::remoteSupport, "host_commands"},
      {std::nullopt, "host_commands"},
  };
  for (const auto& row : rows) {
    registry_.socket->clearEmitted();
    SessionModel session;
    if (row.platform) {
      session.sessionConfig = SupportConfig{};
      session.sessionConfig->platform = *row.platform;
    }
    registry_.models->session->set(session);
    std::vector<Json> acknowledged;
    channel_->sendEndMeeting([&](const Json& items) { acknowledged.push_back(items); });
    const auto sent = registry_.socket->emitted();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].items, Json::array({row.channel, "endMeeting", true}));
    sent[0].completion(Json::parse(R"([{"ok": true}])"));
    EXPECT_EQ(acknowledged, std::vector<Json>{Json::parse(R"([{"ok": true}])")});
  }
}

TEST(InfoLogChannelTest, TranscriptLinesGoOutAsCommands) {
  test::ChannelTestRegistry registry;
  auto channel = registry.make<InfoLogChannel>();
  channel->logTranscript("Privacy curtain enabled");
  const auto sent = registry.socket->emitted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].items, Json::parse(R"(["info_log", "logTranscript", "Privacy curtain enabled"])"));
  // The acknowledgement goes to the log, not to the terminal of the person who started the client.
  test::LogCapture log;
  ::testing::internal::CaptureStdout();
  sent[0].completion(Json::parse(R"([{"ok": true}])"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(log.waitFor("info_log", R"(logTranscript acknowledged: [{"ok":true}])"));
}

}  // namespace
}  // namespace orvanta
