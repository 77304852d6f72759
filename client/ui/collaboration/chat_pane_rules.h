#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "client/framework/models/session_model.h"

// The chat pane's and its input row's decisions, free of any toolkit: what a key does where focus is, which
// message the arrow keys select, what is sent, what is kept of the unsent text, and what is spoken.
namespace orvanta {

// Where keyboard focus is inside the input row.
enum class ChatInputFocus { none, container, textField, sendButton };
enum class ChatInputKey { tab, backtab, space, returnKey };

struct ChatInputKeyOutcome {
  // Consumed; otherwise the key goes on to the editor and the window.
  bool handled = false;
  ChatInputFocus focus = ChatInputFocus::none;
  // Send the text (the caller's send checks the text itself).
  bool send = false;
  // Focus left the row forwards: hand it on, on a later turn of the main queue.
  bool tabForward = false;
  bool operator==(const ChatInputKeyOutcome&) const = default;
};

// Tab (Shift-Tab or the back-tab key backwards), Space and Return in the input row, by the current focus.
// "Empty" means no characters at all: blanks count as text here; the pane trims when it sends.
ChatInputKeyOutcome chatInputKeyOutcome(ChatInputKey key,
                                        bool shift,
                                        ChatInputFocus focus,
                                        bool textEmpty,
                                        bool enabled);

// The send button takes clicks only with something written while the row is enabled.
constexpr bool chatSendButtonEnabled(bool enabled, bool textEmpty) {
  return enabled && !textEmpty;
}

// The input row is 30 high at the default scale and below, and grows with larger text.
constexpr double chatInputRowHeight(double fontScale) {
  return 30 * fontScale > 30 ? 30 * fontScale : 30;
}

// The transcript position the arrow keys move to: down from nothing selects the oldest, up from nothing the
// newest; moves stop at both ends. None for an empty conversation.
std::optional<int> moveChatSelection(std::optional<int> selected, int count, bool up);

// The text sent for what is written: trimmed of white space and line breaks at both ends; none when nothing
// is left.
std::optional<std::string> chatTextToSend(std::string_view written);

// What the view model keeps of the unsent text across rebuilds of the pane: its first 5000 characters.
inline constexpr std::size_t kChatUnsentTextLimit = 5000;
std::string chatUnsentCopy(std::string_view written);

// The spoken description of one message: "<who> <name>. <message label> <text>. <date label> <time>."
std::string chatMessageAccessibilityLabel(bool fromUser,
                                          std::string_view user,
                                          std::string_view message,
                                          std::string_view timeWithSeconds,
                                          const std::function<std::string(std::string_view key)>& localize);

// The transcript's hint: that there is nothing yet, or how to move through the messages.
std::string chatTranscriptHint(bool empty, const std::function<std::string(std::string_view key)>& localize);

// Whether a change of the number of messages is a newly arrived message the pane reports (and scrolls to).
constexpr bool chatReportsLatestMessage(int newCount, bool conversationEmpty) {
  return newCount > 0 && !conversationEmpty;
}

// The focus-on-chat value reported with a new message: the session's switch and the user's choice.
constexpr bool chatLatestMessageFocus(bool sessionSwitch, bool userChoice) {
  return sessionSwitch && userChoice;
}

// The session's focus-on-chat switch: on unless the session's features turn it off.
bool chatSessionFocusSwitch(const std::optional<SessionModel>& session);
// The technicians present; writing is possible only while there is one.
int chatAttendeeCount(const std::optional<SessionModel>& session);

// A bubble is a rounded rectangle with its top corner on the sender's side drawn square: the user's bubble
// (left side) squares the top-left corner, the technician's (right side) the top-right one. The triangle that
// squares it off, as four points (the last one closes it), for a rectangle with origin top-left.
enum class ChatBubbleSide { left, right };
using ChatPoint = PointF;
std::array<ChatPoint, 4> chatBubbleSquareCorner(ChatBubbleSide side,
                                                double minX,
                                                double minY,
                                                double maxX,
                                                double cornerRadius);
// The corners the bubble keeps rounded, as the foundation's corner bits (top-left 1, top-right 2,
// bottom-left 4, bottom-right 8).
constexpr int chatBubbleRoundedCorners(ChatBubbleSide side) {
  return side == ChatBubbleSide::left ? (2 | 4 | 8) : (1 | 4 | 8);
}

}  // namespace orvanta
