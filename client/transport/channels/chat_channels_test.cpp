#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/channels/whiteboard_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
using namespace std::chrono_literals;

Json messageJson(int64_t ts, const std::string& mid, const std::string& text = "hi") {
  return Json{{"ts", ts},
              {"value",
               {{"company", "Acme"},
                {"guest", false},
                {"message", text},
                {"mid", mid},
                {"name", "Tech"},
                {"sender_id", "a1"},
                {"ts", ts},
                {"type", "agent"}}}};
}

Json infoJson(const std::string& name, const std::string& status, Json ts = 1700000000123) {
  return Json{{"sender_id", "id-" + name},
              {"type", "agent"},
              {"name", name},
              {"guest", false},
              {"status", status},
              {"ts", ts},
              {"activityStartTs", 1700000000000}};
}

// The chat channels reach each other through the registry, as in the client.
class FakeCommunication final : public ServiceBase, public CommunicationService {
 public:
  std::vector<std::shared_ptr<Channel>> channels() const override { return list; }
  void subscribeChannels() override {}
  std::vector<std::shared_ptr<Channel>> list;
};

class RecordingChatDelegate final : public ChatServiceDelegate {
 public:
  void clear() override {
    std::lock_guard lock(mutex);
    events.push_back("clear");
  }
  void insertAgentMessage(const ChatMessage& message) override {
    std::lock_guard lock(mutex);
    events.push_back(message.value.mid + "@" + std::to_string(message.timestamp));
  }
  void insertPublishedMessage(std::string data) override {
    std::lock_guard lock(mutex);
    events.push_back("text " + data);
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
  std::mutex mutex;
  std::vector<std::string> events;
};

class RecordingChatInfoDelegate final : public ChatInfoServiceDelegate {
 public:
  void updateChatInfo(const std::vector<ChatInfo>& list) override { lists.push_back(list); }
  std::vector<std::vector<ChatInfo>> lists;
};

class ChatChannelsTest : public ::testing::Test {
 protected:
  ChatChannelsTest() { communication->list = {chat, chatInfo}; }
  ~ChatChannelsTest() override { chat->setChatDelegate({}); }

  // The "command" emits in order, as [channel, command, argument].
  std::vector<Json> commands() const {
    std::vector<Json> items;
    for (const auto& sent : registry.socket->emitted())
      if (sent.event == "command")
        items.push_back(sent.items);
    return items;
  }

  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<FakeCommunication> communication = std::make_shared<FakeCommunication>();
  test::FakeTransportRegistry registry{communication};
  std::shared_ptr<ChatChannel> chat = std::make_shared<ChatChannel>(registry.provider(), scheduler);
  std::shared_ptr<ChatInfoChannel> chatInfo =
      std::make_shared<ChatInfoChannel>(registry.provider(), scheduler);
  std::shared_ptr<RecordingChatDelegate> chatDelegate = std::make_shared<RecordingChatDelegate>();
  test::LogCapture log;
};

TEST(ChatMessageTest, EveryKeyIsRequiredWithItsExactType) {
  struct Row {
    const char* name;
    std::function<void(Json&)> change;
    bool decodes;
  };
  const std::vector<Row> rows = {
      {"complete", [](Json&) {}, true},
      {"outer ts missing", [](Json& j) { j.erase("ts"); }, false},
      {"outer ts a fraction", [](Json& j) { j["ts"] = 1.5; }, false},
      {"outer ts beyond 64 bits", [](Json& j) { j["ts"] = Json::parse("18446744073709551615"); }, false},
      {"guest a string", [](Json& j) { j["value"]["guest"] = "true"; }, false},
      {"mid missing", [](Json& j) { j["value"].erase("mid"); }, false},
      {"name a number", [](Json& j) { j["value"]["name"] = 3; }, false},
      {"inner ts missing", [](Json& j) { j["value"].erase("ts"); }, false},
      {"value a list", [](Json& j) { j["value"] = Json::array(); }, false},
      {"value missing", [](Json& j) { j.erase("value"); }, false},
      {"extra keys are ignored", [](Json& j) { j["value"]["extra"] = 1; }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Json json = messageJson(42, "m1");
    row.change(json);
    auto decoded = ChatMessage::fromJSON(json);
    EXPECT_EQ(decoded.value.has_value(), row.decodes) << decoded.error;
    EXPECT_EQ(decoded.error.empty(), row.decodes);
    if (decoded.value) {
      auto again = ChatMessage::fromJSON(decoded.value->toJSON());
      ASSERT_TRUE(again.value);
      EXPECT_EQ(*again.value, *decoded.value);
    }
  }
  EXPECT_FALSE(ChatMessage::fromJSON(Json("text")).value);
}

// A published event as the server's text decodes to what the parsed event gives, and whatever the socket
// would have refused as an event, or the channel as an item, fails with its reason.
TEST(ChatMessageTest, APublishedEventDecodesFromItsTextWithEveryCheckOfTheSocketAndTheChannel) {
  const std::string item = messageJson(42, "m1").dump();
  // Valid JSON, nested deeper than anything taken from a peer.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Row {
    std::string data;
    const char* error;  // a part of the reason; empty when the message decodes
  };
  const std::vector<Row> rows = {
      {R"(["pub","chat",)" + item + "]", ""},
      {R"( [ "pub" , "chat" , )" + item + R"(, "key"] )", ""},
      {R"(["pub","chat",)" + item, "malformed event"},
      {R"(["pub","chat",)" + item + "] x", "malformed event"},
      {R"(["pub","chat",)" + deep + "]", "malformed event"},
      {R"({"pub":"chat"})", "malformed event"},
      {"[]", "malformed event"},
      {R"([{},"chat",)" + item + "]", "malformed event"},
      {R"(["pub","chat"])", "no dictionary"},
      {R"(["pub","chat","text"])", "no dictionary"},
      {R"(["pub","chat",{"ts":1}])", "keyNotFound"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.data.substr(0, 80));
    const auto decoded = ChatMessage::fromPublishedEvent(row.data);
    if (std::string(row.error).empty()) {
      ASSERT_TRUE(decoded.value) << decoded.error;
      EXPECT_EQ(*decoded.value, *ChatMessage::fromJSON(messageJson(42, "m1")).value);
    } else {
      EXPECT_FALSE(decoded.value);
      EXPECT_NE(decoded.error.find(row.error), std::string::npos) << decoded.error;
    }
  }
}

TEST_F(ChatChannelsTest, AHistoryReplacesTheTranscriptInAscendingTsOrderAndSkipsWhatDoesNotDecode) {
  chat->setChatDelegate(chatDelegate);
  Json broken = messageJson(15, "bad");
  broken["value"]["guest"] = "yes";
  chat->handleSubscribeAck(Json::array({nullptr,
                                        {{"sharedData",
                                          {{"k3", messageJson(30, "c")},
                                           {"k1", messageJson(10, "a")},
                                           {"kx", broken},
                                           {"k2", messageJson(20, "b")}}}}}));
  EXPECT_EQ(chatDelegate->take(), (std::vector<std::string>{"clear", "a@10", "b@20", "c@30"}));
  EXPECT_TRUE(
      log.waitForContaining(ChatChannel::kLogComponent, "Error decoding server message: typeMismatch"));

  chat->handleSubscribeAck(Json::array({nullptr, {{"sharedData", Json::object()}}}));
  EXPECT_EQ(chatDelegate->take(), std::vector<std::string>{"clear"});

  // Shapes that are not a history change nothing.
  for (const char* answer : {R"([null, {"sharedData": {"k": 1}}])", R"([null, {"sharedData": []}])",
                             R"([null, "x"])", R"([null, {}])"})
    chat->handleSubscribeAck(Json::parse(answer));
  EXPECT_TRUE(chatDelegate->take().empty());
}

TEST_F(ChatChannelsTest, PublishedMessagesAreAppendedAsTheyComeAndTwiceWhenSentTwice) {
  chat->setChatDelegate(chatDelegate);
  for (const Json& item : {messageJson(50, "m1"), messageJson(10, "m2"), messageJson(10, "m2")})
    chat->handleEvent("pub", Json::array({"chat", item, "key"}), {});
  Json broken = messageJson(60, "m3");
  broken["value"]["guest"] = "true";
  chat->handleEvent("pub", Json::array({"chat", broken}), {});
  chat->handleEvent("pub", Json::array({"chat", "text"}), {});
  EXPECT_EQ(chatDelegate->take(), (std::vector<std::string>{"m1@50", "m2@10", "m2@10"}));
}

TEST_F(ChatChannelsTest, PublishedTextGoesToTheLoopUnparsedAndNowhereWithoutOne) {
  EXPECT_TRUE(chat->takesUnparsedPublications());
  const std::string data = R"(["pub","chat",)" + messageJson(5, "m1").dump() + "]";
  chat->unparsedPubEventHandler(data, {});
  EXPECT_TRUE(chatDelegate->take().empty());
  chat->setChatDelegate(chatDelegate);
  chat->unparsedPubEventHandler(data, {});
  chat->unparsedPubEventHandler("not even JSON", {});
  EXPECT_EQ(chatDelegate->take(), (std::vector<std::string>{"text " + data, "text not even JSON"}));
}

TEST_F(ChatChannelsTest, AHistoryBeforeTheLoopIsAttachedArrivesAboutASecondAfterwardsAndOnlyTheNewest) {
  chat->handleSubscribeAck(Json::array({nullptr, {{"sharedData", {{"k", messageJson(5, "old")}}}}}));
  chat->handleSubscribeAck(Json::array(
      {nullptr, {{"sharedData", {{"k2", messageJson(9, "new2")}, {"k1", messageJson(7, "new1")}}}}}));
  scheduler->advance(1s);
  EXPECT_TRUE(chatDelegate->take().empty());

  chat->setChatDelegate(chatDelegate);
  scheduler->advance(999ms);
  EXPECT_TRUE(chatDelegate->take().empty());
  scheduler->advance(1ms);
  EXPECT_EQ(chatDelegate->take(), (std::vector<std::string>{"clear", "new1@7", "new2@9"}));
  scheduler->advance(5s);
  EXPECT_TRUE(chatDelegate->take().empty());
}

TEST_F(ChatChannelsTest, SendingResetsTypingFirstAndItsCompletionEnablesTypingAgain) {
  chatInfo->notifyUserTyping();
  chatInfo->notifyStopTypingBeforeSend();
  chat->sendMessage("hello there");
  chatInfo->notifyUserTyping();  // suppressed until the message command completes
  EXPECT_EQ(commands(), (std::vector<Json>{Json::parse(R"(["chat_info", "chatActivityStatus", "active"])"),
                                           Json::parse(R"(["chat_info", "chatActivityStatus", "idle"])"),
                                           Json::parse(R"(["chat", "message", "hello there"])")}));
  EXPECT_TRUE(chatInfo->suppressTypingNotifications());

  auto sent = registry.socket->emitted();
  sent[2].completion(Json::array({"NO ACK"}));
  EXPECT_FALSE(chatInfo->suppressTypingNotifications());
  chatInfo->notifyUserTyping();
  EXPECT_EQ(commands().back(), Json::parse(R"(["chat_info", "chatActivityStatus", "active"])"));
}

// On a slow connection the acknowledgement of a message can come after the client's end dropped the channels:
// it is let go, and the program goes on.
TEST_F(ChatChannelsTest, AMessageAcknowledgedAfterTheChannelsWereDroppedIsLetGo) {
  chat->sendMessage("goodbye");
  auto sent = registry.socket->emitted();
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(sent.back().items, Json::parse(R"(["chat", "message", "goodbye"])"));
  communication->list.clear();
  sent.back().completion(Json::array({"NO ACK"}));
  EXPECT_TRUE(log.waitFor("Chat Channel", "A message was acknowledged after the channels were dropped"));
}

TEST_F(ChatChannelsTest, TypingSendsActiveOnceAndIdleThreeSecondsAfterTheLastKeystroke) {
  chatInfo->notifyUserTyping();
  scheduler->advance(1s);
  chatInfo->notifyUserTyping();
  scheduler->advance(2999ms);
  EXPECT_EQ(commands().size(), 1u);
  EXPECT_EQ(chatInfo->status(), ChatInfoChannel::UserStatus::active);
  scheduler->advance(1ms);
  EXPECT_EQ(commands(), (std::vector<Json>{Json::parse(R"(["chat_info", "chatActivityStatus", "active"])"),
                                           Json::parse(R"(["chat_info", "chatActivityStatus", "idle"])")}));
  // Stopping while idle sends nothing; the before-send reset always sends.
  chatInfo->notifyUserStopTyping();
  EXPECT_EQ(commands().size(), 2u);
  chatInfo->notifyStopTypingBeforeSend();
  EXPECT_EQ(commands().size(), 3u);
  scheduler->advance(10s);
  EXPECT_EQ(commands().size(), 3u);
}

TEST_F(ChatChannelsTest, ASendDuringTypingCancelsTheTimerSoNoSecondIdleFollows) {
  chatInfo->notifyUserTyping();
  scheduler->advance(1s);
  chatInfo->notifyStopTypingBeforeSend();
  scheduler->advance(5s);
  EXPECT_EQ(commands(), (std::vector<Json>{Json::parse(R"(["chat_info", "chatActivityStatus", "active"])"),
                                           Json::parse(R"(["chat_info", "chatActivityStatus", "idle"])")}));
}

TEST(ChatInfoTest, DecodingNeedsAllSevenKeysAndKeepsTheMilliseconds) {
  auto decoded = ChatInfo::fromJSON(infoJson("Ann", "active", 1700000000123));
  ASSERT_TRUE(decoded.value) << decoded.error;
  EXPECT_NEAR(decoded.value->date - 1700000000.0, 0.123, 1e-6);
  EXPECT_DOUBLE_EQ(decoded.value->activityStartDate, 1700000000.0);

  auto small = ChatInfo::fromJSON(infoJson("Ann", "active", 1500));
  ASSERT_TRUE(small.value);
  EXPECT_DOUBLE_EQ(small.value->date, 1.5);
  EXPECT_EQ(small.value->toJSON()["ts"], 1000);

  for (const char* key : {"sender_id", "type", "name", "guest", "status", "ts", "activityStartTs"}) {
    Json json = infoJson("Ann", "idle");
    json.erase(key);
    EXPECT_FALSE(ChatInfo::fromJSON(json).value) << key;
  }
  Json fraction = infoJson("Ann", "idle");
  fraction["activityStartTs"] = 1.5;
  EXPECT_FALSE(ChatInfo::fromJSON(fraction).value);
}

TEST_F(ChatChannelsTest, AStatusMapGoesToTheLoopWholeOrNotAtAll) {
  auto delegate = std::make_shared<RecordingChatInfoDelegate>();
  chatInfo->setChatInfoDelegate(delegate);
  chatInfo->handleEvent(
      "pub",
      Json::array(
          {"chat_info", {{"value", {{"a", infoJson("Ann", "active")}, {"b", infoJson("Bob", "idle")}}}}}),
      {});
  Json noGuest = infoJson("Cid", "active");
  noGuest.erase("guest");
  chatInfo->handleEvent(
      "pub",
      Json::array(
          {"chat_info",
           {{"value", {{"a", infoJson("Ann", "active")}, {"b", infoJson("Bob", "idle")}, {"c", noGuest}}}}}),
      {});
  chatInfo->handleEvent("pub", Json::array({"chat_info", {{"value", Json::object()}}}), {});
  chatInfo->handleEvent("pub", Json::array({"chat_info", {{"value", "x"}}}), {});
  chatInfo->handleEvent("pub", Json::array({"chat_info"}), {});

  ASSERT_EQ(delegate->lists.size(), 2u);
  ASSERT_EQ(delegate->lists[0].size(), 2u);
  EXPECT_EQ(delegate->lists[0][0].name, "Ann");
  EXPECT_TRUE(delegate->lists[1].empty());
  EXPECT_TRUE(
      log.waitForContaining(ChatInfoChannel::kLogComponent,
                            "Error decoding server message: keyNotFound: no value associated with key "
                            "\"guest\""));
}

class RecordingWhiteboard final : public WhiteboardChannelDelegate {
 public:
  void didReceiveShapes(const WhiteboardShapeMessage& shape) override { shapes.push_back(shape); }
  void didRemoveShape(const std::string& identifier) override { removed.push_back(identifier); }
  std::vector<WhiteboardShapeMessage> shapes;
  std::vector<std::string> removed;
};

// The drawing goes over the user's screen: like the laser pointer, it needs the user's annotation grant.
void grantAnnotation(test::FakeTransportRegistry& registry, bool granted) {
  SessionModel session;
  if (granted)
    session.approvedPermissionRequests.push_back({"tech-1", "Ada", PermissionPrivilege::laserpointer, {}});
  registry.models->providesSession = true;
  registry.models->session->set(session);
}

TEST_F(ChatChannelsTest, WhiteboardShapesNeedTheUsersAnnotationGrant) {
  auto whiteboard = std::make_shared<WhiteboardChannel>(registry.provider());
  auto delegate = std::make_shared<RecordingWhiteboard>();
  whiteboard->setDelegate(delegate);
  const Json shape = Json::parse(
      R"({"id": "s1", "fill": false, "fillOpacity": 1, "strokeWidth": 2.5, "strokeOpacity": 0.5,
          "path": "M0 0L10 10"})");
  grantAnnotation(registry, false);
  for (int i = 0; i < 3; ++i)
    whiteboard->handleEvent("pub", Json::array({"whiteboard", {{"value", shape}}}), {});
  EXPECT_TRUE(delegate->shapes.empty());
  grantAnnotation(registry, true);
  whiteboard->handleEvent("pub", Json::array({"whiteboard", {{"value", shape}}}), {});
  EXPECT_EQ(delegate->shapes.size(), 1u);
  test::settle(log);
  int refusals = 0;
  for (const auto& entry : log.entries())
    refusals += entry.message == "Refused whiteboard shapes: no annotation grant" ? 1 : 0;
  // Once for the three refused shapes, not once each.
  EXPECT_EQ(refusals, 1);
}

TEST_F(ChatChannelsTest, WhiteboardShapesDecodeWithTheirOptionalKeysAndRemovalsTakeEitherForm) {
  auto whiteboard = std::make_shared<WhiteboardChannel>(registry.provider());
  auto delegate = std::make_shared<RecordingWhiteboard>();
  whiteboard->setDelegate(delegate);
  grantAnnotation(registry, true);
  const Json minimal = Json::parse(
      R"({"id": "s1", "fill": false, "fillOpacity": 1, "strokeWidth": 2.5, "strokeOpacity": 0.5,
          "path": "M0 0L10 10"})");
  whiteboard->handleEvent("pub", Json::array({"whiteboard", {{"value", minimal}}}), {});
  Json noWidth = minimal;
  noWidth.erase("strokeWidth");
  whiteboard->handleEvent("pub", Json::array({"whiteboard", {{"value", noWidth}}}), {});
  Json wrongColour = minimal;
  wrongColour["strokeColor"] = 5;
  whiteboard->handleEvent("pub", Json::array({"whiteboard", {{"value", wrongColour}}}), {});
  whiteboard->handleEvent("pub", Json::array({"whiteboard", {{"other", 1}}}), {});

  ASSERT_EQ(delegate->shapes.size(), 1u);
  const auto& shape = delegate->shapes[0];
  EXPECT_EQ(shape.id, "s1");
  EXPECT_FALSE(shape.shapeId || shape.type || shape.fillColor || shape.strokeColor);
  EXPECT_EQ(shape.path, "M0 0L10 10");
  EXPECT_DOUBLE_EQ(shape.strokeWidth, 2.5);
  EXPECT_EQ(WhiteboardShapeMessage::fromJSON(shape.toJSON()).value, shape);
  EXPECT_TRUE(
      log.waitForContaining(WhiteboardChannel::kLogComponent,
                            "Error decoding whiteboard shape: keyNotFound: no value associated with key "
                            "\"strokeWidth\""));

  whiteboard->handleEvent("removed", Json::array({"whiteboard", "s1"}), {});
  whiteboard->handleEvent("removed", Json::array({"whiteboard", {{"value", "s2"}}}), {});
  whiteboard->handleEvent("removed", Json::array({"whiteboard", {{"value", 3}}}), {});
  whiteboard->handleEvent("removed", Json::array({"whiteboard"}), {});
  EXPECT_EQ(delegate->removed, (std::vector<std::string>{"s1", "s2"}));
}

}  // namespace
}  // namespace orvanta
