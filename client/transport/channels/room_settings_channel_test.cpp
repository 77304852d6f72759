#include "client/transport/channels/room_settings_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "client/framework/screens/fake_ov_screen_platform.h"
#include "client/transport/channel_test_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using platform::FakeDisplayList;

SupportConfig::SessionFeatures features(FileTransferPolicy policy, bool chat, bool aiAgent) {
  SupportConfig::SessionFeatures f;
  f.fileTransfer = policy;
  f.chat = chat;
  f.aiAgent = aiAgent;
  f.remoteControl = true;
  f.laserPointer = false;
  f.whiteboard = true;
  return f;
}

TEST(RoomSettingsRecordTest, TheSwitchesFillTheRecordAndItsCapabilities) {
  struct Row {
    FileTransferPolicy policy;
    bool chat;
    bool aiAgent;
  };
  for (const auto& row : std::vector<Row>{{FileTransferPolicy::push, false, false},
                                          {FileTransferPolicy::disabled, true, true},
                                          {FileTransferPolicy::full, true, false},
                                          {FileTransferPolicy::pull, false, true}}) {
    const Json record =
        RoomSettingsChannel::roomSettings(features(row.policy, row.chat, row.aiAgent), Json(7));
    const std::string word(RoomSettingsChannel::fileTransferWord(row.policy));
    EXPECT_EQ(record["filetransfer"], word);
    EXPECT_EQ(record["clientsupport"]["filetransfer"], word);
    EXPECT_EQ(record["chat"], true);
    EXPECT_EQ(record["clientsupport"]["chat"], row.chat);
    EXPECT_EQ(record["laser-pointer"], false);
    EXPECT_EQ(record["clientsupport"]["laserpointer"], true);
    EXPECT_EQ(record["clientsupport"]["uac"], row.aiAgent);
    EXPECT_EQ(record["clientsupport"]["ai_agent"], row.aiAgent);
    EXPECT_EQ(record["dynamicStream"], 7);
  }
  EXPECT_EQ(RoomSettingsChannel::fileTransferWord(FileTransferPolicy::push), "push");

  const Json record =
      RoomSettingsChannel::roomSettings(features(FileTransferPolicy::full, true, false), Json());
  EXPECT_EQ(
      record.dump(),
      R"({"remote-control":true,"laser-pointer":false,"switch-source":true,"chat":true,"filetransfer":"full",)"
      R"("clientsupport":{"chat":true,"whiteboard":true,"filetransfer":"full","laserpointer":true,)"
      R"("reboot":false,"remotecontrol":true,"run":true,"uac":false,"windowstools":false,)"
      R"("androidtools":false,"mactools":true,"performancetuning":true,"remotepaste":true,)"
      R"("clipboardsync":true,"latencybenchmark":true,"privacycurtain":true,"rcinterruptstates":true,)"
      R"("ai_agent":false},"dynamicStream":null})");

  OVScreen screen;
  screen.frame = {0, 0, 1440, 900};
  screen.backingScaleFactor = 2;
  EXPECT_EQ(RoomSettingsChannel::screenInfo(screen).dump(),
            R"({"platform":"mac","res":{"width":1440.0,"height":900.0,"density":2.0}})");
}

class RoomSettingsChannelTest : public ::testing::Test {
 protected:
  void setSession(std::optional<SupportConfig::SessionFeatures> switches) {
    SessionModel session;
    if (switches) {
      session.sessionConfig = SupportConfig{};
      session.sessionConfig->sessionFeatures = *switches;
    }
    registry_.models->session->set(session);
  }
  std::vector<FakeSocketService::Emitted> waitForSent(std::size_t count) {
    EXPECT_TRUE(test::eventually([&] { return registry_.socket->emitted().size() >= count; },
                                 std::chrono::seconds(20)));
    return registry_.socket->emitted();
  }

  test::FakeOVScreenPlatform screens_;
  test::ChannelTestRegistry registry_;
  std::shared_ptr<RoomSettingsChannel> channel_ = registry_.make<RoomSettingsChannel>();
  test::LogCapture log_;
};

TEST_F(RoomSettingsChannelTest, ASubscriptionPublishesTheDisplaysWithThumbnailsThenTheAgentState) {
  // The second screen's top edge is level with the first's.
  screens_.displays->setDisplays({FakeDisplayList::display(11, {0, 0, 1440, 900}, true),
                                  FakeDisplayList::display(12, {1440, 0, 1920, 1080})});
  setSession(features(FileTransferPolicy::push, false, true));
  channel_->handleSubscribeAck(Json::parse(R"([null, {"sharedData": {}}])"));

  auto sent = waitForSent(1);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].items[0], "roomsettings");
  const Json& form = sent[0].items[1];
  ASSERT_EQ(form.size(), 3u);
  EXPECT_EQ(form[2], "test");
  const Json& record = form[0];
  EXPECT_EQ(record["dynamicStream"],
            Json::parse(R"({"platform": "mac", "res": {"width": 1440.0, "height": 900.0, "density": 1.0}})"));
  const Json& displays = record["displays"];
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0]["displayId"], 11);
  EXPECT_EQ(displays[1]["rect"],
            Json::parse(R"({"left": 1440.0, "right": 3360.0, "top": 0.0, "bottom": 1080.0,
                            "width": 1920.0, "height": 1080.0})"));
  for (const auto& display : displays)
    EXPECT_TRUE(display["thumbnail"].is_string() && !display["thumbnail"].get<std::string>().empty());
  // The debug log names the record but keeps the pictures of the screen out.
  const std::string thumbnail = displays[0]["thumbnail"].get<std::string>();
  ASSERT_TRUE(log_.waitForContaining("Room Settings", "Room settings {"));
  for (const auto& entry : log_.entries())
    EXPECT_EQ(entry.message.find(thumbnail.substr(0, 64)), std::string::npos) << entry.component;

  // Its acknowledgement (or time-out) publishes the agent's state once.
  sent[0].completion(Json::array({"NO ACK"}));
  sent = registry_.socket->emitted();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].items[1][0], "uac_state");
  EXPECT_EQ(sent[1].items[1][1], "granted");
  EXPECT_EQ(channel_->lastPublishedAgentModeUACState(), std::nullopt);
  sent[1].completion(Json::parse(R"([{"ok": true}])"));
  EXPECT_EQ(channel_->lastPublishedAgentModeUACState(), "granted");
  channel_->publishUACState();
  EXPECT_EQ(registry_.socket->emitted().size(), 2u);

  // Switched off, the state is forgotten without a message, so it goes out again once switched on.
  setSession(features(FileTransferPolicy::push, false, false));
  channel_->publishUACState();
  EXPECT_EQ(channel_->lastPublishedAgentModeUACState(), std::nullopt);
  EXPECT_EQ(registry_.socket->emitted().size(), 2u);
  setSession(features(FileTransferPolicy::push, false, true));
  channel_->publishUACState();
  EXPECT_EQ(registry_.socket->emitted().size(), 3u);
}

TEST_F(RoomSettingsChannelTest, WithoutThumbnailsOrWithoutASessionConfiguration) {
  screens_.displays->setDisplays({FakeDisplayList::display(11, {0, 0, 800, 600}, true)});
  screens_.capturer->setFailure("denied");
  setSession(features(FileTransferPolicy::disabled, true, false));
  channel_->sendRoomSettings();
  auto sent = waitForSent(1);
  ASSERT_EQ(sent.size(), 1u);
  const Json& displays = sent[0].items[1][0]["displays"];
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_FALSE(displays[0].contains("thumbnail"));
  // The agent is off: the completion publishes nothing more.
  sent[0].completion(Json::array({"NO ACK"}));
  EXPECT_EQ(registry_.socket->emitted().size(), 1u);

  registry_.socket->clearEmitted();
  setSession(std::nullopt);
  channel_->sendRoomSettings();
  // The skip is decided before anything goes to the screenshot thread, whose answer would be sent.
  EXPECT_TRUE(log_.waitFor("Room Settings", "sendRoomSettings: sessionConfig not available, skipping"));
  EXPECT_TRUE(registry_.socket->emitted().empty());
}

}  // namespace
}  // namespace orvanta
