#include "client/transport/channels/channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/transport/channels/active_stream_channel.h"
#include "client/transport/channels/channel_name.h"
#include "client/transport/channels/channel_routing.h"
#include "client/transport/channels/custom_data.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using Kind = StreamingModel::StreamingState::Kind;

TEST(ChannelNameTest, EveryCaseHasItsWireNameAndOnlyTheExactTextGivesItBack) {
  struct Row {
    ChannelName name;
    std::string_view wire;
    std::string_view caseName;
  };
  const std::vector<Row> rows = {
      {ChannelName::RoomSettings, "roomsettings", "RoomSettings"},
      {ChannelName::StreamSettings, "streamsettings", "StreamSettings"},
      {ChannelName::State, "state", "State"},
      {ChannelName::System, "system", "System"},
      {ChannelName::HostCommands, "host_commands", "HostCommands"},
      {ChannelName::ViewPort, "viewport", "ViewPort"},
      {ChannelName::Mouse, "mouse", "Mouse"},
      {ChannelName::TilesBinary, "tiles_binary", "TilesBinary"},
      {ChannelName::Connections, "connections", "Connections"},
      {ChannelName::Viewers, "viewers", "Viewers"},
      {ChannelName::RemoteControl, "rc", "RemoteControl"},
      {ChannelName::LaserPointer, "lp", "LaserPointer"},
      {ChannelName::PermissionRequests, "permission_requests", "PermissionRequests"},
      {ChannelName::PermissionGrants, "permission_grants", "PermissionGrants"},
      {ChannelName::Chat, "chat", "Chat"},
      {ChannelName::ChatInfo, "chat_info", "ChatInfo"},
      {ChannelName::FileTransfer, "files", "FileTransfer"},
      {ChannelName::Janus, "janus", "Janus"},
      {ChannelName::Clipboard, "clipboard", "Clipboard"},
      {ChannelName::Whiteboard, "whiteboard", "Whiteboard"},
      {ChannelName::PrivacyCurtain, "privacycurtain", "PrivacyCurtain"},
      {ChannelName::EnhancedLog, "enhanced_log", "EnhancedLog"},
      {ChannelName::InfoLog, "info_log", "InfoLog"},
      {ChannelName::AIAgent, "ai_agent", "AIAgent"},
  };
  ASSERT_EQ(rows.size(), kChannelNameCount);
  for (const auto& row : rows) {
    EXPECT_EQ(wireName(row.name), row.wire);
    EXPECT_EQ(caseName(row.name), row.caseName);
    EXPECT_EQ(channelNameFromRaw(row.wire), row.name) << row.wire;
  }
  for (std::string_view text :
       {std::string_view(""), std::string_view("RC"), std::string_view("Chat"), std::string_view(" chat"),
        std::string_view("chat "), std::string_view("file"), std::string_view("FileTransfer"),
        std::string_view("chat\0x", 6)}) {
    EXPECT_EQ(channelNameFromRaw(text), std::nullopt) << text;
  }
}

TEST(CustomDataTest, TheSocketFormLeavesOutAMissingKey) {
  EXPECT_EQ((CustomData{"key", Json{{"a", 1}}, 5, "test"}.socketForm()),
            Json::parse(R"(["key", {"a": 1}, 5, "test"])"));
  EXPECT_EQ((CustomData{std::nullopt, Json::array({1, 2}), 5, "test"}.socketForm()),
            Json::parse(R"([[1, 2], 5, "test"])"));
  // Formed from a kept value, the same items, and the value keeps its own.
  const CustomData kept{"key", Json{{"a", 1}}, 5, "test"};
  EXPECT_EQ(kept.socketForm(), Json::parse(R"(["key", {"a": 1}, 5, "test"])"));
  EXPECT_EQ(kept, (CustomData{"key", Json{{"a", 1}}, 5, "test"}));
}

// Records what the base dispatches to the overridable handlers.
class SpyChannel final : public Channel {
 public:
  using Channel::Channel;

  void childSubscribeHandler(const Json& data) override { subscribed.push_back(data); }
  void pubEventHandler(const Json& data, const Ack& ack) override {
    published.push_back(data);
    Channel::pubEventHandler(data, ack);
  }
  void removedEventHandler(const Json& data, const Ack&) override { removed.push_back(data); }

  std::vector<Json> subscribed;
  std::vector<Json> published;
  std::vector<Json> removed;
};

class ChannelTest : public ::testing::Test {
 protected:
  test::FakeTransportRegistry registry_;
  std::shared_ptr<SpyChannel> channel_ =
      std::make_shared<SpyChannel>(ChannelName::Chat, registry_.provider());
  test::LogCapture log_;

  // Entries reach the capture shortly after the log call.
  bool logged(std::string_view component, std::string_view text) const {
    return log_.waitFor(component, text);
  }
};

TEST_F(ChannelTest, EventsReachTheirHandlersWithTheChannelNameStillFirst) {
  const Json pub = Json::parse(R"(["chat", {"value": {"text": "hi"}}, "k1"])");
  channel_->handleEvent("pub", pub, {});
  channel_->handleEvent("removed", Json::parse(R"(["chat", "k1"])"), {});
  channel_->handleEvent("add", Json::parse(R"(["chat", 1])"), {});
  channel_->handleEvent("changed", Json::parse(R"(["chat", 2])"), {});

  EXPECT_EQ(channel_->published, std::vector<Json>{pub});
  EXPECT_EQ(channel_->removed, std::vector<Json>{Json::parse(R"(["chat", "k1"])")});
  EXPECT_TRUE(logged("chat", "[Ws][In][ws-test] Channel Chat Event: pub"));
  EXPECT_TRUE(logged("chat", "[Ws][In][ws-test] Channel Chat Event: changed"));
  EXPECT_TRUE(logged("chat", R"(Pub Event Handler: ["chat",{"value":{"text":"hi"}},"k1"])"));
  EXPECT_TRUE(logged("chat", R"(Add Event Handler: ["chat",1])"));
}

TEST_F(ChannelTest, SubscriptionAnswersSetTheOptionsAndKeepTheSyncModeWhenANewAnswerHasNone) {
  struct Step {
    const char* answer;
    std::optional<Json> config;
    std::optional<Json> initialdata;
    std::string syncMode;
    std::size_t handlerCalls;
  };
  const std::vector<Step> steps = {
      {R"([null, {"options": {"syncmode": "full"}, "sharedData": {"a": 1}}])", Json{{"syncmode", "full"}},
       Json{{"a", 1}}, "full", 1},
      // One item: nothing changes and the channel's handler is not called.
      {R"(["NO ACK"])", Json{{"syncmode", "full"}}, Json{{"a", 1}}, "full", 1},
      {R"([])", Json{{"syncmode", "full"}}, Json{{"a", 1}}, "full", 1},
      // Options without a sync mode (the Live platform) replace the options and keep the mode.
      {R"([null, {"options": {"live": true}}])", Json{{"live", true}}, std::nullopt, "full", 2},
      {R"([null, {"options": {"syncmode": 3}, "sharedData": [1]}])", Json{{"syncmode", 3}}, std::nullopt,
       "full", 3},
      {R"([null, "not a dictionary"])", std::nullopt, std::nullopt, "full", 4},
      {R"([null, {"options": "text", "sharedData": {"b": 2}}, "extra"])", std::nullopt, Json{{"b", 2}},
       "full", 5},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.answer);
    channel_->handleSubscribeAck(Json::parse(step.answer));
    EXPECT_EQ(channel_->config(), step.config);
    EXPECT_EQ(channel_->initialdata(), step.initialdata);
    EXPECT_EQ(channel_->syncMode(), step.syncMode);
    EXPECT_EQ(channel_->subscribed.size(), step.handlerCalls);
  }
  EXPECT_TRUE(logged(
      "chat", "Channel Chat got unexpected response (count=1), skipping config and childSubscribeHandler"));
  EXPECT_TRUE(logged("chat", "Configure Data Locally: full"));
  EXPECT_TRUE(logged("chat", "No syncmode in config (Live or unexpected response), skipping"));
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(ChannelTest, RequestSetWithoutKeyOrTimestampSendsThreeItemsStampedNow) {
  std::vector<Json> completions;
  const int64_t before = nowMs();
  channel_->requestSet(std::nullopt, Json{{"typing", true}}, std::nullopt, "test",
                       [&](const Json& items) { completions.push_back(items); });
  const int64_t after = nowMs();

  auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "request-set");
  EXPECT_EQ(sent[0].timeout, 2);
  const Json& items = sent[0].items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "chat");
  ASSERT_EQ(items[1].size(), 3u);
  EXPECT_EQ(items[1][0], (Json{{"typing", true}}));
  ASSERT_TRUE(items[1][1].is_number_integer());
  EXPECT_GE(items[1][1].get<int64_t>(), before);
  EXPECT_LE(items[1][1].get<int64_t>(), after);
  EXPECT_EQ(items[1][2], "test");
  EXPECT_TRUE(logged("chat", "[Ws][Out][ws-test] Request Key: 'is nil'"));

  sent[0].completion(Json::array({"NO ACK"}));
  EXPECT_EQ(completions, std::vector<Json>{Json::array({"NO ACK"})});
}

TEST_F(ChannelTest, RequestSetWithKeyAndTimestampSendsThemAsGiven) {
  channel_->requestSet("k9", Json::array({1}), Json(1700000000123), "test", nullptr);
  auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].items, Json::parse(R"(["chat", ["k9", [1], 1700000000123, "test"]])"));
  EXPECT_TRUE(logged("chat", "[Ws][Out][ws-test] Request Key: k9"));
}

// A frame of tiles is megabytes of JPEG: through the socket queue, the bytes reach the socket as they are.
TEST_F(ChannelTest, RequestSetHandsItsValuesToTheSocketWithoutCopyingThem) {
  registry_.socket->holdQueue = true;
  Json values = Json{{"raw", Json::binary(std::vector<std::uint8_t>(4096, 0xd8))}};
  const std::uint8_t* jpeg = values["raw"].get_binary().data();
  channel_->requestSet(std::nullopt, std::move(values), Json(5), "test", nullptr);
  registry_.socket->runQueued();
  const Json items = registry_.socket->takeItems(0);
  ASSERT_TRUE(items.is_array() && items.size() == 2 && items[1].is_array() && !items[1].empty());
  const Json& raw = items[1][0]["raw"];
  ASSERT_TRUE(raw.is_binary());
  EXPECT_EQ(raw.get_binary().size(), 4096u);
  EXPECT_EQ(raw.get_binary().data(), jpeg);
}

TEST_F(ChannelTest, CommandsRawEventsAndFetchesGoOutOnTheirChannel) {
  channel_->command(std::nullopt, "endMeeting", Json::object(), nullptr);
  channel_->command("commands", "endMeeting", Json::array({1}), nullptr);
  channel_->sendRaw("janus", "signal", Json::array({"sdp"}), nullptr);
  channel_->fetch(nullptr);
  channel_->setTimeout(7);
  channel_->fetch(nullptr);

  auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].event, "command");
  EXPECT_EQ(sent[0].items, Json::parse(R"(["chat", "endMeeting", {}])"));
  EXPECT_EQ(sent[1].items, Json::parse(R"(["commands", "endMeeting", [1]])"));
  EXPECT_EQ(sent[2].event, "signal");
  EXPECT_EQ(sent[2].items, Json::parse(R"(["janus", ["sdp"]])"));
  EXPECT_EQ(sent[3].event, "fetch");
  EXPECT_EQ(sent[3].items, Json::parse(R"(["chat", 0])"));
  EXPECT_EQ(sent[3].timeout, 2);
  EXPECT_EQ(sent[4].timeout, 7);
  EXPECT_TRUE(logged("chat", "[Ws][Out][ws-test] Command"));
  EXPECT_TRUE(logged("janus", "[Ws][Out][ws-test] Send Raw: signal"));
}

TEST_F(ChannelTest, WithoutAConnectionNothingIsSentButTheSendsStillLog) {
  registry_.socket->manager = false;
  bool completed = false;
  channel_->requestSet("k", 1, std::nullopt, "test", [&](const Json&) { completed = true; });
  channel_->command(std::nullopt, "c", nullptr, [&](const Json&) { completed = true; });
  channel_->sendRaw("chat", "e", Json::array(), [&](const Json&) { completed = true; });
  channel_->fetch([&](const Json&) { completed = true; });
  EXPECT_TRUE(registry_.socket->emitted().empty());
  EXPECT_FALSE(completed);
  EXPECT_TRUE(logged("chat", "[Ws][Out][ws-test] Request Key: k"));
  EXPECT_TRUE(logged("chat", "[Ws][Out][ws-test] Command"));
  EXPECT_TRUE(logged("chat", "[Ws][Out][ws-test] Send Raw: e"));
}

TEST_F(ChannelTest, EmitsLeaveInTheOrderTheyWerePosted) {
  registry_.socket->holdQueue = true;
  channel_->requestSet("a", 1, 1, "test", nullptr);
  channel_->command(std::nullopt, "b", nullptr, nullptr);
  channel_->requestSet("c", 1, 1, "test", nullptr);
  EXPECT_TRUE(registry_.socket->emitted().empty());
  registry_.socket->runQueued();
  auto sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].items[1][0], "a");
  EXPECT_EQ(sent[1].items[1], "b");
  EXPECT_EQ(sent[2].items[1][0], "c");
}

class SpyActiveStreamChannel final : public ActiveStreamChannel {
 public:
  using ActiveStreamChannel::ActiveStreamChannel;
  void pubActiveStreamEventHandler(const Json& data, const Ack&) override { received.push_back(data); }
  std::vector<Json> received;
};

TEST_F(ChannelTest, AStreamChannelTakesPublishedValuesOnlyWhileTheStreamIsActive) {
  auto channel = std::make_shared<SpyActiveStreamChannel>(ChannelName::StreamSettings, registry_.provider());
  const Json pub = Json::parse(R"(["streamsettings", {"value": 1}, "k"])");
  for (Kind kind : {Kind::initial, Kind::starting, Kind::paused, Kind::stopped, Kind::failed}) {
    registry_.models->streaming->set(kind);
    channel->handleEvent("pub", pub, {});
  }
  EXPECT_TRUE(channel->received.empty());

  registry_.models->streaming->set(Kind::active);
  channel->handleEvent("pub", pub, {});
  EXPECT_EQ(channel->received, std::vector<Json>{pub});

  registry_.models->providesStreaming = false;
  channel->handleEvent("pub", pub, {});
  EXPECT_EQ(channel->received.size(), 1u);
}

TEST_F(ChannelTest, TheBaseStreamHandlerOnlyLogs) {
  auto channel = std::make_shared<ActiveStreamChannel>(ChannelName::StreamSettings, registry_.provider());
  registry_.models->streaming->set(Kind::active);
  channel->handleEvent("pub", Json::parse(R"(["streamsettings", {}])"), {});
  EXPECT_TRUE(logged("streamsettings", "Pub Active Stream Event Handler"));
}

TEST_F(ChannelTest, CreationLogsTheCaseNameUnderTheWireName) {
  auto channel = std::make_shared<SpyChannel>(ChannelName::AIAgent, registry_.provider());
  EXPECT_TRUE(logged("ai_agent", "Init 'AIAgent' channel"));
}

TEST(ChannelRoutingTest, TheFirstChannelWithTheExactWireNameReceivesTheEvent) {
  test::FakeTransportRegistry registry;
  auto chat = std::make_shared<SpyChannel>(ChannelName::Chat, registry.provider());
  auto second = std::make_shared<SpyChannel>(ChannelName::Chat, registry.provider());
  auto rc = std::make_shared<SpyChannel>(ChannelName::RemoteControl, registry.provider());
  const std::vector<std::shared_ptr<Channel>> channels = {chat, rc, second};

  struct Row {
    const char* data;
    std::shared_ptr<Channel> receiver;
  };
  const std::vector<Row> rows = {
      {R"(["chat", {"value": 1}])", chat},
      {R"(["rc", {"value": 1}, "k"])", rc},
      {R"(["chat"])", nullptr},
      {R"(["mouse", {"value": 1}])", nullptr},
      {R"([{"a": 1}, "chat"])", nullptr},
      {R"(["Chat", 1])", nullptr},
      {R"([])", nullptr},
      {R"({"0": "chat", "1": 2})", nullptr},
      {R"("chat")", nullptr},
  };
  for (const auto& row : rows)
    EXPECT_EQ(channelForEvent(channels, Json::parse(row.data)), row.receiver) << row.data;
}

// While the program ends the registry can go before a loop still running: what then reaches a channel (an event
// from the socket, a request from a loop) is dropped with a warning, never handled half-way or ended on.
TEST_F(ChannelTest, AChannelWhoseRegistryIsGoneDropsWhatReachesItAndTheProgramGoesOn) {
  auto orphan = std::make_shared<SpyChannel>(ChannelName::Chat, std::weak_ptr<ServiceProvider>());
  int completions = 0;
  const auto count = [&](const Json&) { ++completions; };
  orphan->handleEvent("pub", Json::parse(R"(["chat", 1])"), {});
  orphan->requestSet("k", Json::object(), std::nullopt, "test", count);
  orphan->command(std::nullopt, "clear", Json::array(), count);
  orphan->sendRaw("chat", "typing", Json::array(), count);
  orphan->fetch(count);
  EXPECT_TRUE(orphan->published.empty());
  EXPECT_EQ(orphan->socketService(), nullptr);
  EXPECT_TRUE(logged("chat", "Channel Chat: the service registry is gone; nothing is sent."));
  // Nothing was handed to a socket, so nothing answers.
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace orvanta
