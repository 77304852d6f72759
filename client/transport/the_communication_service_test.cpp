#include "client/transport/the_communication_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/transport/channels/ai_agent_channel.h"
#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/clipboard_channel.h"
#include "client/transport/channels/connections_channel.h"
#include "client/transport/channels/enhanced_log_channel.h"
#include "client/transport/channels/file_transfer_channel.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/channels/info_log_channel.h"
#include "client/transport/channels/janus_channel.h"
#include "client/transport/channels/laser_pointer_channel.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_requests_channel.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/remote_control_channel.h"
#include "client/transport/channels/room_settings_channel.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/channels/stream_settings_channel.h"
#include "client/transport/channels/system_channel.h"
#include "client/transport/channels/tiles_binary_channel.h"
#include "client/transport/channels/viewers_channel.h"
#include "client/transport/channels/viewport_channel.h"
#include "client/transport/channels/whiteboard_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

// The channels in creation order: class, wire name, case name.
struct Expected {
  std::string_view className;
  std::string_view wire;
  std::string_view caseName;
};
const std::vector<Expected> kOrder = {
    {"RoomSettingsChannel", "roomsettings", "RoomSettings"},
    {"StateChannel", "state", "State"},
    {"SystemChannel", "system", "System"},
    {"StreamSettingsChannel", "streamsettings", "StreamSettings"},
    {"HostCommandsChannel", "host_commands", "HostCommands"},
    {"ViewportChannel", "viewport", "ViewPort"},
    {"TilesBinaryChannel", "tiles_binary", "TilesBinary"},
    {"ConnectionsChannel", "connections", "Connections"},
    {"RemoteControlChannel", "rc", "RemoteControl"},
    {"LaserPointerChannel", "lp", "LaserPointer"},
    {"PermissionRequestsChannel", "permission_requests", "PermissionRequests"},
    {"PermissionGrantsChannel", "permission_grants", "PermissionGrants"},
    {"ViewersChannel", "viewers", "Viewers"},
    {"ChatChannel", "chat", "Chat"},
    {"ChatInfoChannel", "chat_info", "ChatInfo"},
    {"FileTransferChannel", "files", "FileTransfer"},
    {"ClipboardChannel", "clipboard", "Clipboard"},
    {"WhiteboardChannel", "whiteboard", "Whiteboard"},
    {"InfoLogChannel", "info_log", "InfoLog"},
    {"PrivacyCurtainChannel", "privacycurtain", "PrivacyCurtain"},
    {"EnhancedLogChannel", "enhanced_log", "EnhancedLog"},
    {"AIAgentChannel", "ai_agent", "AIAgent"},
    {"JanusChannel", "janus", "Janus"},
};

const std::vector<std::string> kRoutedEvents = {"pub",        "duplicate_connection_close",
                                                "disconnect", "ready",
                                                "_ping",      "child-connect",
                                                "command",    "removed",
                                                "error",      "add"};

class TheCommunicationServiceTest : public ::testing::Test {
 protected:
  test::LogCapture log_;
  std::shared_ptr<TheCommunicationService> service_ = std::make_shared<TheCommunicationService>();
  test::FakeTransportRegistry registry_{service_};
  FakeSocketService& socket_ = *registry_.socket;
};

// The class a lookup of T finds, by its wire name.
template <typename T>
std::string lookedUp(const CommunicationService& service) {
  return std::string(service.channel<T>()->wireName());
}

TEST_F(TheCommunicationServiceTest, InitializeCreatesTheChannelsInOrderEachWithItsInitLine) {
  const auto channels = service_->channels();
  ASSERT_EQ(channels.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i)
    EXPECT_EQ(channels[i]->wireName(), kOrder[i].wire) << i;

  ASSERT_TRUE(log_.waitFor("janus", "Init 'Janus' channel"));
  std::vector<std::pair<std::string, std::string>> initLines;
  for (const auto& entry : log_.entries())
    if (entry.message.starts_with("Init '"))
      initLines.emplace_back(entry.component, entry.message);
  ASSERT_EQ(initLines.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    EXPECT_EQ(initLines[i].first, kOrder[i].wire);
    EXPECT_EQ(initLines[i].second, "Init '" + std::string(kOrder[i].caseName) + "' channel");
  }
}

TEST_F(TheCommunicationServiceTest, TheTypedLookupFindsEachClass) {
  const CommunicationService& service = *service_;
  const std::vector<std::pair<std::string, std::string>> found = {
      {lookedUp<RoomSettingsChannel>(service), "roomsettings"},
      {lookedUp<StateChannel>(service), "state"},
      {lookedUp<SystemChannel>(service), "system"},
      {lookedUp<StreamSettingsChannel>(service), "streamsettings"},
      {lookedUp<HostCommandsChannel>(service), "host_commands"},
      {lookedUp<ViewportChannel>(service), "viewport"},
      {lookedUp<TilesBinaryChannel>(service), "tiles_binary"},
      {lookedUp<ConnectionsChannel>(service), "connections"},
      {lookedUp<RemoteControlChannel>(service), "rc"},
      {lookedUp<LaserPointerChannel>(service), "lp"},
      {lookedUp<PermissionRequestsChannel>(service), "permission_requests"},
      {lookedUp<PermissionGrantsChannel>(service), "permission_grants"},
      {lookedUp<ViewersChannel>(service), "viewers"},
      {lookedUp<ChatChannel>(service), "chat"},
      {lookedUp<ChatInfoChannel>(service), "chat_info"},
      {lookedUp<FileTransferChannel>(service), "files"},
      {lookedUp<ClipboardChannel>(service), "clipboard"},
      {lookedUp<WhiteboardChannel>(service), "whiteboard"},
      {lookedUp<InfoLogChannel>(service), "info_log"},
      {lookedUp<PrivacyCurtainChannel>(service), "privacycurtain"},
      {lookedUp<EnhancedLogChannel>(service), "enhanced_log"},
      {lookedUp<AIAgentChannel>(service), "ai_agent"},
      {lookedUp<JanusChannel>(service), "janus"},
  };
  for (const auto& [wire, expected] : found)
    EXPECT_EQ(wire, expected);
  // The same object every time: channels serve every session.
  EXPECT_EQ(service.channel<StateChannel>(), service.channel<StateChannel>());
  // Every class names itself as the lookup's fatal message says it.
  EXPECT_EQ(StateChannel::className, "StateChannel");
  EXPECT_EQ(AIAgentChannel::className, "AIAgentChannel");
}

TEST_F(TheCommunicationServiceTest, SubscribingRoutesTenEventsAndSubscribesEveryChannelInOrder) {
  service_->subscribeChannels();

  EXPECT_EQ(socket_.removeAllCalls, 1);
  EXPECT_EQ(socket_.registerHandlersCalls, 1);
  EXPECT_EQ(socket_.handlerEvents(), kRoutedEvents);
  EXPECT_EQ(socket_.eventDelegate(), service_);

  const auto sent = socket_.emitted();
  ASSERT_EQ(sent.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    EXPECT_EQ(sent[i].event, "child-subscribe");
    EXPECT_EQ(sent[i].items, Json::array({kOrder[i].wire}));
    EXPECT_EQ(sent[i].timeout, 0);
  }
}

TEST_F(TheCommunicationServiceTest, ASecondJoinLeavesOneRoutingHandlerPerEvent) {
  service_->subscribeChannels();
  service_->subscribeChannels();
  EXPECT_EQ(socket_.handlerEvents(), kRoutedEvents);
  EXPECT_EQ(socket_.emitted().size(), 2 * kOrder.size());
}

TEST_F(TheCommunicationServiceTest, WithoutAConnectionNothingIsRegisteredOrSubscribed) {
  socket_.manager = false;
  socket_.socket = false;
  service_->subscribeChannels();
  EXPECT_EQ(socket_.removeAllCalls, 0);
  EXPECT_EQ(socket_.registerHandlersCalls, 1);
  EXPECT_TRUE(socket_.handlerEvents().empty());
  EXPECT_TRUE(socket_.emitted().empty());
  EXPECT_EQ(socket_.eventDelegate(), service_);
}

TEST_F(TheCommunicationServiceTest, SubscriptionAnswersReachTheirChannel) {
  service_->subscribeChannels();
  const auto sent = socket_.emitted();
  sent[0].completion(
      Json::parse(R"([null, {"options": {"syncmode": "merge"}, "sharedData": {"displays": []}}])"));
  EXPECT_EQ(service_->channel<RoomSettingsChannel>()->syncMode(), "merge");
  EXPECT_EQ(service_->channel<RoomSettingsChannel>()->initialdata(), (Json{{"displays", Json::array()}}));
  EXPECT_EQ(service_->channel<StateChannel>()->initialdata(), std::nullopt);
}

TEST_F(TheCommunicationServiceTest, RoutedEventsReachTheChannelByWireNameAndTheRestIsDropped) {
  service_->subscribeChannels();
  socket_.deliver("pub", Json::parse(R"(["chat", {"value": {"text": "hello"}}, "k1"])"));
  socket_.deliver("removed", Json::parse(R"(["files", "k2"])"));
  EXPECT_TRUE(log_.waitFor("chat", "[Ws][In][ws-test] Channel Chat Event: pub"));
  EXPECT_TRUE(log_.waitFor("chat", R"(Pub Event Handler: ["chat",{"value":{"text":"hello"}},"k1"])"));
  EXPECT_TRUE(log_.waitFor("files", R"(Removed Event Handler: ["files","k2"])"));

  for (const char* dropped : {R"(["mouse", {"value": 1}])", R"([{"a": 1}, "chat"])", R"(["chat"])", R"([])",
                              R"(["CHAT", {}])", R"([7, "chat"])"})
    socket_.deliver("pub", Json::parse(dropped));
  socket_.deliver("pub", Json::parse(R"(["janus", "marker"])"));
  ASSERT_TRUE(log_.waitFor("janus", "[Ws][In][ws-test] Channel Janus Event: pub"));
  int inbound = 0;
  for (const auto& entry : log_.entries())
    if (entry.message.starts_with("[Ws][In]"))
      ++inbound;
  EXPECT_EQ(inbound, 3);
}

TEST_F(TheCommunicationServiceTest, DisposeDropsTheChannels) {
  std::weak_ptr<Channel> chat = service_->channel<ChatChannel>();
  service_->dispose();
  EXPECT_TRUE(service_->channels().empty());
  EXPECT_TRUE(chat.expired());
}

TEST(TheCommunicationServiceDeathTest, ALookupOfAMissingChannelStopsWithItsClassName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TheCommunicationService service;
        (void)service.channel<StateChannel>();
      },
      "COMM SVC: StateChannel was not found\\.");
}

}  // namespace
}  // namespace orvanta
