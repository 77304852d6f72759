#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/collaboration/events/chat_info_model.h"
#include "client/collaboration/events/chat_model.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/state_model.h"

// What the chat views make of the chat loops' models, free of any toolkit: the conversation, when a
// technician's message brings the chat forward, what the latest message does, and the typing notice.
namespace orvanta {

struct ChatConversationMessage {
  enum class UserType { agent, host };

  std::string user;
  std::string message;
  int64_t timestamp = 0;  // milliseconds since 1970
  UserType userType = UserType::agent;

  bool operator==(const ChatConversationMessage&) const = default;
};

struct ChatConversation {
  std::vector<ChatConversationMessage> messages;
  // The types of the messages left out (neither "agent" nor "host"), in order.
  std::vector<std::string> skippedTypes;
};

// Every message whose type is exactly "agent" or "host", in order.
ChatConversation buildConversation(const ChatModel& model);

// A conversation kept in step with the chat transcript, one model after another.
struct ChatConversationState {
  ChatTranscript transcript;  // the transcript `messages` was made from
  std::vector<ChatConversationMessage> messages;
  std::deque<bool> shown;  // per message of `transcript`: whether it is in `messages`
};

// What one step changed in the conversation.
struct ChatConversationChange {
  bool rebuilt = false;                   // made anew: any message may differ
  std::size_t removed = 0;                // from the front (every earlier message when rebuilt)
  std::size_t added = 0;                  // at the end (every message when rebuilt)
  std::vector<std::string> skippedTypes;  // of the messages converted in this step, in order
  bool operator==(const ChatConversationChange&) const = default;
};

// Takes the conversation to `next`. A transcript shares the messages it keeps, so one that continues the
// previous (the same messages, the oldest of them possibly dropped, new ones at the end) costs only the
// conversion of the messages it adds: a technician who floods the chat makes each model cost the newest
// messages, not the whole history. Any other transcript (a history delivered anew, a cleared chat, more new
// messages than the transcript keeps) rebuilds the conversation as `buildConversation` does.
ChatConversationChange advanceConversation(ChatConversationState& state, const ChatTranscript& next);

// The user's focus-on-chat setting (on without a state model) and the session's switch (on when the session
// data, its configuration or its session features are missing).
bool chatFocusEnabled(const std::optional<StateModel>& state, const std::optional<SessionModel>& session);

// Whether an update brings the chat forward: the conversation grew, its last message is a technician's,
// focus is on and the main window is shown.
bool activatesChat(std::size_t previousCount,
                   const std::vector<ChatConversationMessage>& conversation,
                   bool focusOnChat,
                   ApplicationModel::UIState uiState);

// What the newest message does.
enum class LatestMessageAction {
  none,
  // The user's own message with focus on: the main window comes forward.
  bringMainWindowToFront,
  // A technician's message with focus on and the window shown: activate, raise, switch to the chat tab.
  activateAndSwitchToChat,
  // Focus off and the application in the background: a desktop notice and the window's urgency hint.
  notifyAndRequestAttention,
};
LatestMessageAction latestMessageAction(ChatConversationMessage::UserType userType,
                                        bool focusOnChat,
                                        ApplicationModel::UIState uiState,
                                        bool applicationActive);

// The typing notice: the names of the participants whose status is exactly "active" and whose type is not
// exactly "host", joined by ", " into the text of "TypingSingle" (one) or "TypingMultiple" (more); none when
// nobody types. Every "%@" of the text is replaced by the names.
std::optional<std::string> typingNotice(const ChatInfoModel& model,
                                        const std::function<std::string(std::string_view key)>& localize);

}  // namespace orvanta
