#include "client/ui/collaboration/chat_pane_rules.h"

#include "client/ui/collaboration/chat_message_tokens.h"

namespace orvanta {

ChatInputKeyOutcome chatInputKeyOutcome(ChatInputKey key,
                                        bool shift,
                                        ChatInputFocus focus,
                                        bool textEmpty,
                                        bool enabled) {
  using F = ChatInputFocus;
  ChatInputKeyOutcome ignored{false, focus, false, false};
  if (!enabled)
    return ignored;
  const auto handled = [](F to, bool send = false) { return ChatInputKeyOutcome{true, to, send, false}; };
  switch (key) {
    case ChatInputKey::tab:
    case ChatInputKey::backtab: {
      const bool backwards = shift || key == ChatInputKey::backtab;
      switch (focus) {
        case F::textField:
          if (backwards)
            return handled(F::container);
          if (!textEmpty)
            return handled(F::sendButton);
          return {true, F::none, false, true};
        case F::sendButton:
          if (backwards)
            return handled(F::textField);
          // Focus leaves forwards; the key goes on so the window's own focus chain moves too.
          return {false, F::none, false, true};
        case F::container:
        case F::none:
          if (backwards)
            return ignored;
          return handled(F::textField);
      }
      return ignored;
    }
    case ChatInputKey::space:
      switch (focus) {
        case F::container:
          return handled(F::textField);
        case F::sendButton:
          return textEmpty ? handled(F::sendButton) : handled(F::textField, true);
        case F::textField:
        case F::none:
          return ignored;
      }
      return ignored;
    case ChatInputKey::returnKey:
      switch (focus) {
        case F::container:
          return handled(F::textField);
        case F::textField:
          if (shift)
            return ignored;
          // Without text Return is swallowed: no empty line is started.
          return handled(F::textField, !textEmpty);
        case F::sendButton:
          return textEmpty ? handled(F::sendButton) : handled(F::textField, true);
        case F::none:
          return ignored;
      }
      return ignored;
  }
  return ignored;
}

std::optional<int> moveChatSelection(std::optional<int> selected, int count, bool up) {
  if (count <= 0)
    return std::nullopt;
  if (!selected)
    return up ? count - 1 : 0;
  const int s = std::min(std::max(*selected, 0), count - 1);
  return up ? std::max(s - 1, 0) : std::min(s + 1, count - 1);
}

std::optional<std::string> chatTextToSend(std::string_view written) {
  auto trimmed = trimmedWhitespace(written);
  if (trimmed.empty())
    return std::nullopt;
  return trimmed;
}

std::string chatUnsentCopy(std::string_view written) {
  return firstCharacters(written, kChatUnsentTextLimit);
}

std::string chatMessageAccessibilityLabel(bool fromUser,
                                          std::string_view user,
                                          std::string_view message,
                                          std::string_view timeWithSeconds,
                                          const std::function<std::string(std::string_view key)>& localize) {
  std::string label = localize(fromUser ? "UserChatName" : "AgentChatName");
  label += " ";
  label += user;
  label += ". " + localize("MessageText") + " ";
  label += message;
  label += ". " + localize("MessageChatDate") + " ";
  label += timeWithSeconds;
  label += ".";
  return label;
}

std::string chatTranscriptHint(bool empty, const std::function<std::string(std::string_view key)>& localize) {
  if (empty)
    return localize("ChatNoMessagesYet");
  return localize("ListOfMessages") + ". " + localize("MostRecentMessageAppearsAtTheBottom") +
         ". Use up and down arrow keys to navigate between messages, or tap to select a message";
}

bool chatSessionFocusSwitch(const std::optional<SessionModel>& session) {
  if (session && session->sessionData && session->sessionData->config &&
      session->sessionData->config->sessionfeatures)
    return session->sessionData->config->sessionfeatures->focusonchat;
  return true;
}

int chatAttendeeCount(const std::optional<SessionModel>& session) {
  return session ? static_cast<int>(session->configuration.attendeeList.size()) : 0;
}

std::array<ChatPoint, 4> chatBubbleSquareCorner(ChatBubbleSide side,
                                                double minX,
                                                double minY,
                                                double maxX,
                                                double r) {
  if (side == ChatBubbleSide::right)
    return {ChatPoint{maxX - r, minY}, ChatPoint{maxX, minY}, ChatPoint{maxX, minY + r},
            ChatPoint{maxX - r, minY}};
  return {ChatPoint{minX + r, minY}, ChatPoint{minX, minY + r}, ChatPoint{minX, minY},
          ChatPoint{minX + r, minY}};
}

}  // namespace orvanta
