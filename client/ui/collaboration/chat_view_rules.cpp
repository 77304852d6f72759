#include "client/ui/collaboration/chat_view_rules.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace orvanta {

namespace {

// The conversation's entry for one message, or none for a type it leaves out.
std::optional<ChatConversationMessage> conversationMessage(const ChatMessage& item) {
  const auto& value = item.value;
  if (value.type == "agent")
    return ChatConversationMessage{value.name, value.message, value.timestamp,
                                   ChatConversationMessage::UserType::agent};
  if (value.type == "host")
    return ChatConversationMessage{value.name, value.message, value.timestamp,
                                   ChatConversationMessage::UserType::host};
  return std::nullopt;
}

// Converts next[from...] onto the end of the state.
void appendFrom(ChatConversationState& state,
                const ChatTranscript& next,
                std::size_t from,
                ChatConversationChange& change) {
  for (std::size_t i = from; i < next.size(); ++i) {
    auto message = conversationMessage(next[i]);
    state.shown.push_back(message.has_value());
    if (!message) {
      change.skippedTypes.push_back(next[i].value.type);
      continue;
    }
    state.messages.push_back(std::move(*message));
    ++change.added;
  }
}

}  // namespace

ChatConversation buildConversation(const ChatModel& model) {
  ChatConversationState state;
  auto change = advanceConversation(state, model.messages);
  return {std::move(state.messages), std::move(change.skippedTypes)};
}

ChatConversationChange advanceConversation(ChatConversationState& state, const ChatTranscript& next) {
  ChatConversationChange change;
  const auto kept = next.keptFrom(state.transcript);
  if (!kept) {
    change.rebuilt = true;
    change.removed = state.messages.size();
    state.messages.clear();
    state.shown.clear();
    appendFrom(state, next, 0, change);
    state.transcript = next;
    return change;
  }
  const std::size_t dropped = state.transcript.size() - *kept;
  change.removed = static_cast<std::size_t>(
      std::count(state.shown.begin(), state.shown.begin() + static_cast<std::ptrdiff_t>(dropped), true));
  state.shown.erase(state.shown.begin(), state.shown.begin() + static_cast<std::ptrdiff_t>(dropped));
  state.messages.erase(state.messages.begin(),
                       state.messages.begin() + static_cast<std::ptrdiff_t>(change.removed));
  appendFrom(state, next, *kept, change);
  state.transcript = next;
  return change;
}

bool chatFocusEnabled(const std::optional<StateModel>& state, const std::optional<SessionModel>& session) {
  const bool userSetting = state ? state->focusOnChat : true;
  bool sessionSwitch = true;
  if (session && session->sessionData && session->sessionData->config &&
      session->sessionData->config->sessionfeatures)
    sessionSwitch = session->sessionData->config->sessionfeatures->focusonchat;
  return userSetting && sessionSwitch;
}

bool activatesChat(std::size_t previousCount,
                   const std::vector<ChatConversationMessage>& conversation,
                   bool focusOnChat,
                   ApplicationModel::UIState uiState) {
  return previousCount < conversation.size() &&
         conversation.back().userType == ChatConversationMessage::UserType::agent && focusOnChat &&
         uiState == ApplicationModel::UIState::visibile;
}

LatestMessageAction latestMessageAction(ChatConversationMessage::UserType userType,
                                        bool focusOnChat,
                                        ApplicationModel::UIState uiState,
                                        bool applicationActive) {
  if (focusOnChat) {
    if (userType == ChatConversationMessage::UserType::host)
      return LatestMessageAction::bringMainWindowToFront;
    return uiState == ApplicationModel::UIState::visibile ? LatestMessageAction::activateAndSwitchToChat
                                                          : LatestMessageAction::none;
  }
  return applicationActive ? LatestMessageAction::none : LatestMessageAction::notifyAndRequestAttention;
}

std::optional<std::string> typingNotice(const ChatInfoModel& model,
                                        const std::function<std::string(std::string_view key)>& localize) {
  std::string names;
  std::size_t count = 0;
  for (const auto& info : model.chatInfoList) {
    if (info.status != "active" || info.type == "host")
      continue;
    if (count++ > 0)
      names += ", ";
    names += info.name;
  }
  if (count == 0)
    return std::nullopt;
  std::string text = localize(count == 1 ? "TypingSingle" : "TypingMultiple");
  const std::string placeholder = "%@";
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + names.size()))
    text.replace(at, placeholder.size(), names);
  return text;
}

}  // namespace orvanta
