#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/collaboration/chat_controller.h"
#include "client/collaboration/chat_info_controller.h"
#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/eventually.h"
#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const ChatModel& model, std::ostream* out) {
  *out << model.stateDescription() << " [";
  for (const auto& message : model.messages)
    *out << message.value.mid << " ";
  *out << "]";
}
void PrintTo(const ChatEffect& effect, std::ostream* out) {
  *out << std::visit([](const auto& item) { return item.description(); }, effect.value);
}
void PrintTo(const ChatInfoModel& model, std::ostream* out) {
  *out << model.stateDescription();
}
void PrintTo(const ChatInfoEffect& effect, std::ostream* out) {
  *out << std::visit([](const auto& item) { return item.description(); }, effect.value);
}

namespace {

using Json = platform::socketio::Json;
using namespace std::chrono_literals;

ChatMessage message(const std::string& mid, int64_t ts) {
  ChatMessage item;
  item.timestamp = ts;
  item.value = {"Acme", false, "text of " + mid, mid, "Tech", "a1", ts, "agent"};
  return item;
}

ChatModel transcript(std::vector<ChatMessage> messages) {
  return ChatModel{std::move(messages)};
}

ChatInfo info(const std::string& name, const std::string& status) {
  return ChatInfo{"id-" + name, "agent", name, false, status, 1.5, 1.0};
}

// `count` messages "m<first>"... in order.
std::vector<ChatMessage> numberedMessages(std::size_t first, std::size_t count) {
  std::vector<ChatMessage> messages;
  for (std::size_t i = first; i < first + count; ++i)
    messages.push_back(message("m" + std::to_string(i), static_cast<int64_t>(i)));
  return messages;
}

ChatModel numbered(std::size_t first, std::size_t count) {
  return transcript(numberedMessages(first, count));
}

ChatMessage withText(ChatMessage item, std::string text) {
  item.value.message = std::move(text);
  return item;
}

// A published event as the server sends it.
std::string published(const ChatMessage& item) {
  return Json::array({"pub", "chat", Json::parse(item.toJSON().dump())}).dump();
}

ChatEffectsFeedbackEvent publishedText(std::string data) {
  return ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertPublishedMessage{std::move(data)}};
}

ChatEffectsFeedbackEvent publishedTexts(std::vector<std::string> data) {
  return ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertPublishedMessages{std::move(data)}};
}

std::vector<std::string> publishedAll(const std::vector<ChatMessage>& items) {
  std::vector<std::string> texts;
  for (const auto& item : items)
    texts.push_back(published(item));
  return texts;
}

TEST(ChatReducerTest, OnlyTheChannelChangesTheTranscriptAndASendOnlyRunsTheEffect) {
  using Case = test::ReducerCase<ChatModel, ChatControllerBase::Event, ChatEffect>;
  const ChatModel two = transcript({message("m1", 50), message("m2", 60)});
  constexpr std::size_t kFull = ChatModel::kMaximumMessages;
  constexpr std::size_t kLength = ChatModel::kMaximumMessageLength;
  auto fullPlusOneMessages = numberedMessages(1, kFull - 1);
  fullPlusOneMessages.push_back(message("m" + std::to_string(kFull), static_cast<int64_t>(kFull)));
  const ChatModel fullPlusOne = transcript(std::move(fullPlusOneMessages));
  // "é" is two bytes: a cut inside it drops the whole character.
  const std::string accented = std::string(kLength - 1, 'a') + "\xc3\xa9";
  // A cut message ends in an ellipsis, within the greatest length.
  const std::string accentedCut = std::string(kLength - 3, 'a') + "\xe2\x80\xa6";
  // A cut that falls inside "é" drops the whole character before the mark.
  const std::string splitAtMark = std::string(kLength - 4, 'a') + "\xc3\xa9" + std::string(10, 'x');
  const std::string splitAtMarkCut = std::string(kLength - 4, 'a') + "\xe2\x80\xa6";
  test::expectReducerTable(
      &reduceChat,
      std::vector<Case>{
          {"a send leaves the model",
           two,
           ChatUserEvent{ChatUserEvent::AddClientMessage{"hello"}},
           two,
           {ChatEffect{ChatEffect::SendMessage{"hello"}}}},
          {"a late message is appended, not sorted",
           two,
           ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{message("m0", 10)}},
           transcript({message("m1", 50), message("m2", 60), message("m0", 10)}),
           {}},
          {"the same message twice is held twice",
           transcript({message("m1", 50)}),
           ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{message("m1", 50)}},
           transcript({message("m1", 50), message("m1", 50)}),
           {}},
          {"clear empties",
           two,
           ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::Clear{}},
           ChatModel{},
           {}},
          {"a full transcript drops its oldest message",
           numbered(0, kFull),
           ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{
               message("m" + std::to_string(kFull), static_cast<int64_t>(kFull))}},
           numbered(1, kFull),
           {}},
          {"one below full keeps all",
           numbered(1, kFull - 1),
           ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{
               message("m" + std::to_string(kFull), static_cast<int64_t>(kFull))}},
           fullPlusOne,
           {}},
          {"a long message is cut at a character boundary",
           transcript({}),
           ChatEffectsFeedbackEvent{
               ChatEffectsFeedbackEvent::InsertAgentMessage{withText(message("m1", 1), accented)}},
           transcript({withText(message("m1", 1), accentedCut)}),
           {}},
          {"a cut inside a character before the mark drops that character",
           transcript({}),
           ChatEffectsFeedbackEvent{
               ChatEffectsFeedbackEvent::InsertAgentMessage{withText(message("m1", 1), splitAtMark)}},
           transcript({withText(message("m1", 1), splitAtMarkCut)}),
           {}},
          {"a published text is decoded and appended like a message",
           two,
           publishedText(published(message("m0", 10))),
           transcript({message("m1", 50), message("m2", 60), message("m0", 10)}),
           {}},
          {"a published text is cut like a message",
           transcript({}),
           publishedText(published(withText(message("m1", 1), accented))),
           transcript({withText(message("m1", 1), accentedCut)}),
           {}},
          {"a published text that is no event leaves the model and reports why",
           two,
           publishedText(R"(["pub","chat",)"),
           two,
           {ChatEffect{ChatEffect::ReportUndecodable{"malformed event: invalid JSON or nested too deeply"}}}},
          {"a published text whose item is no message leaves the model and reports why",
           two,
           publishedText(R"(["pub","chat",{"ts":1,"value":{}}])"),
           two,
           {ChatEffect{ChatEffect::ReportUndecodable{
               "keyNotFound: no value associated with key \"company\" (in \"value\")"}}}},
          {"published texts that came together are appended in their order, one that does not decode "
           "reported",
           two,
           publishedTexts({published(message("m3", 70)), R"(["pub","chat",)", published(message("m4", 5))}),
           transcript({message("m1", 50), message("m2", 60), message("m3", 70), message("m4", 5)}),
           {ChatEffect{ChatEffect::ReportUndecodable{"malformed event: invalid JSON or nested too deeply"}}}},
          {"published texts that all fail leave the model",
           two,
           publishedTexts({R"(["pub","chat",{"ts":1,"value":{}}])"}),
           two,
           {ChatEffect{ChatEffect::ReportUndecodable{
               "keyNotFound: no value associated with key \"company\" (in \"value\")"}}}},
          {"more published texts than the transcript keeps leave the newest, cut like messages",
           numbered(0, 3),
           publishedTexts([&] {
             auto texts = publishedAll(numberedMessages(10, kFull));
             texts.push_back(published(withText(message("last", 1), accented)));
             return texts;
           }()),
           [&] {
             auto kept = numberedMessages(11, kFull - 1);
             kept.push_back(withText(message("last", 1), accentedCut));
             return transcript(std::move(kept));
           }(),
           {}},
          {"a message of the greatest length stays whole",
           transcript({}),
           ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{
               withText(message("m1", 1), std::string(kLength, 'b'))}},
           transcript({withText(message("m1", 1), std::string(kLength, 'b'))}),
           {}},
      });
}

// A technician can flood the chat: a new model must not copy the messages it keeps (each model the loop
// publishes would otherwise copy the whole transcript), and it must leave the model it came from as it was.
TEST(ChatReducerTest, ANewMessageSharesTheKeptMessagesAndLeavesTheOldModel) {
  const auto insert = [](std::string mid) {
    return ChatControllerBase::Event(
        ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{message(std::move(mid), 1)}});
  };
  struct Case {
    const char* name;
    ChatModel before;
    std::size_t firstKept;  // index in `before` of the first message the next model keeps
  };
  for (const auto& [name, before, firstKept] :
       std::vector<Case>{{"below the bound", numbered(0, 3), 0},
                         {"at the bound", numbered(0, ChatModel::kMaximumMessages), 1}}) {
    SCOPED_TRACE(name);
    const ChatModel copy = before;
    const auto result = reduceChat(before, insert("new"));
    ASSERT_TRUE(result.model);
    const ChatTranscript& next = result.model->messages;
    ASSERT_EQ(next.size(), before.messages.size() - firstKept + 1);
    for (std::size_t i = firstKept; i < before.messages.size(); ++i)
      ASSERT_EQ(&next[i - firstKept], &before.messages[i]) << "message " << i << " was copied";
    EXPECT_EQ(next.back().value.mid, "new");
    EXPECT_EQ(before, copy);
    EXPECT_EQ(before.messages.size(), copy.messages.size());
  }
}

// Transcripts are equal by their messages, whether they share them or not.
TEST(ChatTranscriptTest, EqualityComparesTheMessagesNotWhereTheyAreHeld) {
  const ChatTranscript shared = numbered(0, 2).messages;
  const ChatTranscript sameCopy = shared;
  struct Case {
    const char* name;
    ChatTranscript a;
    ChatTranscript b;
    bool equal;
  };
  for (const auto& [name, a, b, equal] : std::vector<Case>{
           {"both empty", ChatTranscript(), ChatTranscript(std::vector<ChatMessage>{}), true},
           {"one object", shared, sameCopy, true},
           {"equal messages held apart", shared, numbered(0, 2).messages, true},
           {"another text", shared, ChatTranscript({message("m0", 0), withText(message("m1", 1), "x")}),
            false},
           {"another order", shared, ChatTranscript({message("m1", 1), message("m0", 0)}), false},
           {"a prefix", shared, ChatTranscript({message("m0", 0)}), false},
           {"empty and not", ChatTranscript(), shared, false},
       }) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a == b, equal);
    EXPECT_EQ(b == a, equal);
  }
}

TEST(ChatInfoReducerTest, TypingEventsRunTheChannelAndAReportReplacesTheList) {
  using Case = test::ReducerCase<ChatInfoModel, ChatInfoControllerBase::Event, ChatInfoEffect>;
  const ChatInfoModel one{{info("Ann", "active")}};
  test::expectReducerTable(&reduceChatInfo,
                           std::vector<Case>{
                               {"start typing",
                                one,
                                ChatInfoUserEvent{ChatInfoUserEvent::UserStartTyping{}},
                                one,
                                {ChatInfoEffect{ChatInfoEffect::NotifyUserTyping{}}}},
                               {"stop typing quiets like a send",
                                one,
                                ChatInfoUserEvent{ChatInfoUserEvent::UserStopTyping{}},
                                one,
                                {ChatInfoEffect{ChatInfoEffect::PrepareForMessageSend{}}}},
                               {"a report replaces",
                                one,
                                ChatInfoEffectsFeedbackEvent{ChatInfoEffectsFeedbackEvent::UpdateChatInfo{
                                    {info("Bob", "idle"), info("Cid", "active")}}},
                                ChatInfoModel{{info("Bob", "idle"), info("Cid", "active")}},
                                {}},
                               {"an empty report empties",
                                one,
                                ChatInfoEffectsFeedbackEvent{ChatInfoEffectsFeedbackEvent::UpdateChatInfo{}},
                                ChatInfoModel{},
                                {}},
                           });
}

class FakeCommunication final : public ServiceBase, public CommunicationService {
 public:
  std::vector<std::shared_ptr<Channel>> channels() const override { return list; }
  void subscribeChannels() override {}
  std::vector<std::shared_ptr<Channel>> list;
};

Json historyItem(const std::string& mid, int64_t ts) {
  return message(mid, ts).toJSON();
}

// The two loops over the real channels, the socket faked, time by hand.
class ChatLoopsTest : public ::testing::Test {
 protected:
  ChatLoopsTest() {
    communication->list = {chat, chatInfo};
    chatLoop->start();
    chatInfoLoop->start();
  }
  ~ChatLoopsTest() override {
    chatLoop->stop();
    chatInfoLoop->stop();
  }

  std::vector<Json> commands() const {
    std::vector<Json> items;
    for (const auto& sent : registry.socket->emitted())
      if (sent.event == "command")
        items.push_back(sent.items);
    return items;
  }
  bool commandsAre(const std::vector<const char*>& expected) const {
    std::vector<Json> wanted;
    for (const char* text : expected)
      wanted.push_back(Json::parse(text));
    return test::eventually([&] { return commands() == wanted; }, 2s);
  }
  void type() { chatInfoLoop->dispatchEventSync(ChatInfoUserEvent{ChatInfoUserEvent::UserStartTyping{}}); }

  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::shared_ptr<FakeCommunication> communication = std::make_shared<FakeCommunication>();
  test::FakeTransportRegistry registry{communication};
  std::shared_ptr<ChatChannel> chat = std::make_shared<ChatChannel>(registry.provider(), scheduler);
  std::shared_ptr<ChatInfoChannel> chatInfo =
      std::make_shared<ChatInfoChannel>(registry.provider(), scheduler);
  std::shared_ptr<ChatController> chatLoop = makeController<ChatController>(
      ChatController::Options{.chatChannel = chat, .chatInfoChannel = chatInfo});
  std::shared_ptr<ChatInfoController> chatInfoLoop =
      makeController<ChatInfoController>(ChatInfoController::Options{.chatInfo = chatInfo});
};

TEST_F(ChatLoopsTest, AHistoryReplacesTheTranscriptAndAPublishedMessageIsAppended) {
  chatLoop->dispatchEventSync(
      ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{message("old", 1)}});
  chat->handleSubscribeAck(Json::array(
      {nullptr,
       {{"sharedData",
         {{"k1", historyItem("c", 30)}, {"k2", historyItem("a", 10)}, {"k3", historyItem("b", 20)}}}}}));
  chat->handleEvent("pub", Json::array({"chat", historyItem("late", 5)}), {});
  chat->handleEvent("pub", Json::array({"chat", historyItem("late", 5)}), {});
  // Published text is parsed by the loop, in its place among the parsed ones.
  chat->unparsedPubEventHandler(Json::array({"pub", "chat", historyItem("text", 7)}).dump(), {});
  chat->handleEvent("pub", Json::array({"chat", historyItem("after", 8)}), {});
  // The channel queues its messages without waiting for the loop.
  chatLoop->dispatchQueue().sync([] {});
  std::vector<std::string> mids;
  for (const auto& item : chatLoop->model().messages)
    mids.push_back(item.value.mid);
  EXPECT_EQ(mids, (std::vector<std::string>{"a", "b", "c", "late", "late", "text", "after"}));
}

// Published texts that wait for the loop together are added together, but never past anything the channel
// queued after them: a parsed message keeps its place, and a history delivered anew drops only what came
// before it.
TEST_F(ChatLoopsTest, PublishedTextsWaitingTogetherKeepTheirPlaceAmongTheOtherChanges) {
  const auto text = [](const std::string& mid) {
    return Json::array({"pub", "chat", historyItem(mid, 1)}).dump();
  };
  const auto mids = [&] {
    std::vector<std::string> list;
    for (const auto& item : chatLoop->model().messages)
      list.push_back(item.value.mid);
    return list;
  };
  // The loop is held until everything was queued, so that the texts do wait together.
  const auto heldWhile = [&](const std::function<void()>& queue) {
    std::promise<void> release;
    chatLoop->dispatchQueue().async([held = release.get_future().share()] { held.wait(); });
    queue();
    release.set_value();
    chatLoop->dispatchQueue().sync([] {});
  };
  heldWhile([&] {
    chat->unparsedPubEventHandler(text("p1"), {});
    chat->unparsedPubEventHandler(text("p2"), {});
    chat->handleEvent("pub", Json::array({"chat", historyItem("x", 2)}), {});
    chat->unparsedPubEventHandler(text("p3"), {});
  });
  EXPECT_EQ(mids(), (std::vector<std::string>{"p1", "p2", "x", "p3"}));
  heldWhile([&] {
    chat->unparsedPubEventHandler(text("p4"), {});
    chat->handleSubscribeAck(Json::array({nullptr, {{"sharedData", {{"k1", historyItem("h", 3)}}}}}));
    chat->unparsedPubEventHandler(text("p5"), {});
  });
  EXPECT_EQ(mids(), (std::vector<std::string>{"h", "p5"}));
}

TEST_F(ChatLoopsTest, ASendGivesIdleBeforeTheMessageAndLeavesTheModel) {
  type();
  chatLoop->dispatchEventSync(ChatUserEvent{ChatUserEvent::AddClientMessage{"hi"}});
  EXPECT_TRUE(
      commandsAre({R"(["chat_info", "chatActivityStatus", "active"])",
                   R"(["chat_info", "chatActivityStatus", "idle"])", R"(["chat", "message", "hi"])"}));
  EXPECT_TRUE(chatLoop->model().messages.empty());

  // Sending while idle still says "idle" first.
  chatLoop->dispatchEventSync(ChatUserEvent{ChatUserEvent::AddClientMessage{"again"}});
  const auto all = commands();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[3], Json::parse(R"(["chat_info", "chatActivityStatus", "idle"])"));
  EXPECT_EQ(all[4], Json::parse(R"(["chat", "message", "again"])"));
}

TEST_F(ChatLoopsTest, TypingIsActiveOnceThenIdleAfterThreeSecondsAndQuietUntilASendCompletes) {
  type();
  scheduler->advance(1s);
  type();
  scheduler->advance(2999ms);
  EXPECT_TRUE(commandsAre({R"(["chat_info", "chatActivityStatus", "active"])"}));
  scheduler->advance(1ms);  // 4.0 s after the first keystroke
  EXPECT_TRUE(commandsAre({R"(["chat_info", "chatActivityStatus", "active"])",
                           R"(["chat_info", "chatActivityStatus", "idle"])"}));

  struct Row {
    const char* name;
    Json answer;
  };
  for (const auto& row : {Row{"empty answer", Json::array()}, Row{"time-out", Json::array({"NO ACK"})}}) {
    SCOPED_TRACE(row.name);
    registry.socket->clearEmitted();
    chatLoop->dispatchEventSync(ChatUserEvent{ChatUserEvent::AddClientMessage{"msg"}});
    type();
    scheduler->advance(2s);
    ASSERT_TRUE(
        commandsAre({R"(["chat_info", "chatActivityStatus", "idle"])", R"(["chat", "message", "msg"])"}));
    registry.socket->emitted()[1].completion(row.answer);
    type();
    EXPECT_TRUE(
        commandsAre({R"(["chat_info", "chatActivityStatus", "idle"])", R"(["chat", "message", "msg"])",
                     R"(["chat_info", "chatActivityStatus", "active"])"}));
    scheduler->advance(3s);
  }
}

TEST_F(ChatLoopsTest, AStatusReportReplacesTheListUnlessAnEntryDoesNotDecode) {
  const Json ann = Json::parse(
      R"({"sender_id": "1", "type": "agent", "name": "Ann", "guest": false, "status": "active",
          "ts": 1700000000123, "activityStartTs": 1700000000000})");
  chatInfo->handleEvent("pub", Json::array({"chat_info", {{"value", {{"a", ann}}}}}), {});
  ASSERT_EQ(chatInfoLoop->model().chatInfoList.size(), 1u);
  EXPECT_NEAR(chatInfoLoop->model().chatInfoList[0].date - 1700000000.0, 0.123, 1e-6);

  Json noStart = ann;
  noStart.erase("activityStartTs");
  chatInfo->handleEvent("pub", Json::array({"chat_info", {{"value", {{"b", noStart}}}}}), {});
  EXPECT_EQ(chatInfoLoop->model().chatInfoList.size(), 1u);

  chatInfo->handleEvent("pub", Json::array({"chat_info", {{"value", Json::object()}}}), {});
  EXPECT_TRUE(chatInfoLoop->model().chatInfoList.empty());
}

TEST_F(ChatLoopsTest, AfterTheLoopsStopTheChannelsDeliverNothingAndDoNotBlock) {
  chatLoop->stop();
  chatInfoLoop->stop();
  chat->handleEvent("pub", Json::array({"chat", historyItem("x", 1)}), {});
  chatInfo->handleEvent("pub", Json::array({"chat_info", {{"value", Json::object()}}}), {});
  EXPECT_TRUE(chatLoop->model().messages.empty());
}

}  // namespace
}  // namespace orvanta
