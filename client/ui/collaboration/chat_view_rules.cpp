#include "client/ui/collaboration/chat_view_rules.h"

namespace orvanta {

ChatConversation buildConversation(const ChatModel& model) {
  ChatConversation conversation;
  conversation.messages.reserve(model.messages.size());
  for (const auto& item : model.messages) {
    const auto& value = item.value;
    ChatConversationMessage::UserType type;
    if (value.type == "agent") {
      type = ChatConversationMessage::UserType::agent;
    } else if (value.type == "host") {
      type = ChatConversationMessage::UserType::host;
    } else {
      conversation.skippedTypes.push_back(value.type);
      continue;
    }
    conversation.messages.push_back({value.name, value.message, value.timestamp, type});
  }
  return conversation;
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
