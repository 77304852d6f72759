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
