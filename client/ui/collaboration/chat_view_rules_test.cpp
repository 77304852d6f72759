#include "client/ui/collaboration/chat_view_rules.h"

#include "client/framework/text/localized.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

using UserType = ChatConversationMessage::UserType;
using UIState = ApplicationModel::UIState;

ChatMessage wire(const std::string& type, const std::string& name = "Tech", int64_t ts = 1) {
  ChatMessage item;
  item.timestamp = ts;
  item.value = {"Acme", false, "text", "m", name, "id", ts, type};
  return item;
}

TEST(ChatViewRulesTest, TheConversationKeepsAgentAndHostMessagesInOrderAndSkipsOtherTypes) {
  const auto conversation = buildConversation(
      ChatModel{{wire("host", "Me", 5), wire("Agent"), wire("agent", "Tech", 9), wire("")}});
  EXPECT_EQ(conversation.messages,
            (std::vector<ChatConversationMessage>{{"Me", "text", 5, UserType::host},
                                                  {"Tech", "text", 9, UserType::agent}}));
  EXPECT_EQ(conversation.skippedTypes, (std::vector<std::string>{"Agent", ""}));
}

ChatMessage numbered(int n, const std::string& type = "agent") {
  ChatMessage item = wire(type, "Tech", n);
  item.value.mid = "m" + std::to_string(n);
  item.value.message = "text " + std::to_string(n);
  return item;
}

// A transcript of the messages `from` to `to` of a chat, each type "agent" but every third "unknown".
ChatTranscript transcriptOf(int from, int to) {
  std::vector<ChatMessage> messages;
  for (int n = from; n < to; ++n)
    messages.push_back(numbered(n, n % 3 == 0 ? "unknown" : "agent"));
  return messages;
}

// Grows `base` message by message as the chat loop does, keeping `keep`.
ChatTranscript grown(ChatTranscript base, int from, int to, std::size_t keep) {
  for (int n = from; n < to; ++n)
    base = base.appending(numbered(n, n % 3 == 0 ? "unknown" : "agent"), keep);
  return base;
}

TEST(ChatViewRulesTest, TheConversationFollowsEachTranscriptConvertingOnlyWhatItAdds) {
  const ChatTranscript start = transcriptOf(1, 7);  // m1..m6; m3 and m6 unknown: 4 shown
  struct Row {
    const char* name;
    ChatTranscript next;
    ChatConversationChange change;
  };
  const std::vector<Row> rows = {
      {"the same transcript", start, {false, 0, 0, {}}},
      {"one message added", grown(start, 7, 8, 100), {false, 0, 1, {}}},
      {"an unknown type added", grown(start, 9, 10, 100), {false, 0, 0, {"unknown"}}},
      {"several added at once (a burst the view saw only the end of)",
       grown(start, 7, 11, 100),
       {false, 0, 3, {"unknown"}}},
      {"added while the oldest are dropped", grown(start, 7, 9, 6), {false, 2, 2, {}}},
      {"a dropped unknown type takes no entry with it", grown(start, 7, 10, 6), {false, 2, 2, {"unknown"}}},
      {"more added than kept", grown(start, 7, 20, 6), {true, 4, 4, {"unknown", "unknown"}}},
      {"equal messages delivered anew", transcriptOf(1, 7), {true, 4, 4, {"unknown", "unknown"}}},
      {"cleared", ChatTranscript{}, {true, 4, 0, {}}},
  };
  for (const auto& row : rows) {
    ChatConversationState state;
    advanceConversation(state, start);
    const auto change = advanceConversation(state, row.next);
    EXPECT_EQ(change, row.change) << row.name;
    EXPECT_EQ(state.messages, buildConversation(ChatModel{row.next}).messages) << row.name;
  }
}

TEST(ChatViewRulesTest, AConversationFollowedThroughAFloodEqualsOneBuiltFromTheLastTranscript) {
  ChatConversationState state;
  ChatTranscript transcript;
  std::size_t converted = 0;
  for (int n = 1; n <= 1204; ++n) {
    transcript = transcript.appending(numbered(n, n % 3 == 0 ? "unknown" : "agent"), 500);
    // The view sees every seventh transcript only, as when it is slower than the technician.
    if (n % 7 != 0)
      continue;
    const auto change = advanceConversation(state, transcript);
    ASSERT_FALSE(change.rebuilt) << n;
    converted += change.added + change.skippedTypes.size();
  }
  EXPECT_EQ(state.messages, buildConversation(ChatModel{transcript}).messages);
  EXPECT_EQ(converted, 1204u);  // each message once, never the kept history again
}

SessionModel sessionWithFocus(std::optional<bool> focus, int depth) {
  SessionModel session;
  if (depth >= 1)
    session.sessionData.emplace();
  if (depth >= 2)
    session.sessionData->config.emplace();
  if (depth >= 3) {
    session.sessionData->config->sessionfeatures = SupportData::Config::Sessionfeatures{};
    session.sessionData->config->sessionfeatures->focusonchat = focus.value_or(false);
  }
  return session;
}

TEST(ChatViewRulesTest, FocusOnChatCountsAsOnWhereverItIsMissing) {
  struct Row {
    const char* name;
    std::optional<StateModel> state;
    std::optional<SessionModel> session;
    bool focus;
  };
  const StateModel off{.focusOnChat = false};
  const std::vector<Row> rows = {
      {"nothing known", std::nullopt, std::nullopt, true},
      {"no session data", std::nullopt, sessionWithFocus(std::nullopt, 0), true},
      {"no configuration", std::nullopt, sessionWithFocus(std::nullopt, 1), true},
      {"no session features", std::nullopt, sessionWithFocus(std::nullopt, 2), true},
      {"session switch off", std::nullopt, sessionWithFocus(false, 3), false},
      {"session switch on", StateModel{}, sessionWithFocus(true, 3), true},
      {"user setting off", off, sessionWithFocus(true, 3), false},
      {"user setting off, no session", off, std::nullopt, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(chatFocusEnabled(row.state, row.session), row.focus) << row.name;
}

TEST(ChatViewRulesTest, OnlyAGrowingConversationEndingWithATechnicianActivatesWhenFocusedAndShown) {
  const std::vector<ChatConversationMessage> agentLast = {{"Me", "a", 1, UserType::host},
                                                          {"T", "b", 2, UserType::agent}};
  const std::vector<ChatConversationMessage> hostLast = {{"T", "b", 2, UserType::agent},
                                                         {"Me", "a", 3, UserType::host}};
  struct Row {
    const char* name;
    std::size_t previous;
    const std::vector<ChatConversationMessage>& conversation;
    bool focus;
    UIState ui;
    bool activates;
  };
  const std::vector<Row> rows = {
      {"technician, focus, shown", 0, agentLast, true, UIState::visibile, true},
      {"technician, focus, hidden", 0, agentLast, true, UIState::hidden, false},
      {"technician, no focus", 1, agentLast, false, UIState::visibile, false},
      {"the user's own message", 1, hostLast, true, UIState::visibile, false},
      {"same count again", 2, agentLast, true, UIState::visibile, false},
      {"fewer than before", 3, agentLast, true, UIState::visibile, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(activatesChat(row.previous, row.conversation, row.focus, row.ui), row.activates) << row.name;
  EXPECT_FALSE(activatesChat(0, {}, true, UIState::visibile));
}

TEST(ChatViewRulesTest, TheLatestMessageActsByFocusWindowAndActivation) {
  using Action = LatestMessageAction;
  struct Row {
    UserType type;
    bool focus;
    UIState ui;
    bool active;
    Action action;
  };
  const std::vector<Row> rows = {
      {UserType::host, true, UIState::visibile, true, Action::bringMainWindowToFront},
      {UserType::host, true, UIState::hidden, false, Action::bringMainWindowToFront},
      {UserType::agent, true, UIState::visibile, false, Action::activateAndSwitchToChat},
      {UserType::agent, true, UIState::visibile, true, Action::activateAndSwitchToChat},
      {UserType::agent, true, UIState::hidden, false, Action::none},
      {UserType::agent, false, UIState::visibile, true, Action::none},
      {UserType::agent, false, UIState::hidden, true, Action::none},
      {UserType::agent, false, UIState::visibile, false, Action::notifyAndRequestAttention},
      {UserType::agent, false, UIState::hidden, false, Action::notifyAndRequestAttention},
      {UserType::host, false, UIState::hidden, false, Action::notifyAndRequestAttention},
      {UserType::host, false, UIState::visibile, true, Action::none},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    EXPECT_EQ(latestMessageAction(row.type, row.focus, row.ui, row.active), row.action) << "row " << i;
  }
}

ChatInfo participant(const std::string& name, const std::string& status, const std::string& type = "agent") {
  return ChatInfo{"id-" + name, type, name, false, status, 0, 0};
}

TEST(ChatViewRulesTest, TheTypingNoticeNamesActiveTechniciansOnly) {
  auto localize = [](std::string_view key) -> std::string {
    return key == "TypingSingle" ? "%@ is typing" : "%@ are typing (%@)";
  };
  struct Row {
    const char* name;
    std::vector<ChatInfo> list;
    std::optional<std::string> notice;
  };
  const std::vector<Row> rows = {
      {"nobody", {}, std::nullopt},
      {"one technician", {participant("Ann", "active"), participant("Bob", "idle")}, "Ann is typing"},
      {"two technicians in list order",
       {participant("Cid", "active"), participant("Ann", "active")},
       "Cid, Ann are typing (Cid, Ann)"},
      {"the user alone", {participant("Me", "active", "host")}, std::nullopt},
      {"other letter case", {participant("Ann", "Active")}, std::nullopt},
      {"host type is exact", {participant("Hal", "active", "Host")}, "Hal is typing"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(typingNotice(ChatInfoModel{row.list}, localize), row.notice) << row.name;
}

TEST(ChatViewRulesTest, TheTranslationTablesHoldBothTypingTexts) {
  auto localize = [](std::string_view key) { return localized(key); };
  EXPECT_EQ(typingNotice(ChatInfoModel{{participant("Ann", "active")}}, localize), "Ann is typing...");
  EXPECT_EQ(
      typingNotice(ChatInfoModel{{participant("Ann", "active"), participant("Bob", "active")}}, localize),
      "Ann, Bob are typing...");
}

}  // namespace
}  // namespace orvanta
