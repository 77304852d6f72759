#pragma once

namespace orvanta {

struct ChatMessage;

// The chat loop as the "chat" channel feeds it. Called on the socket queue; each call returns once the loop's
// thread has taken the event.
class ChatServiceDelegate {
 public:
  virtual ~ChatServiceDelegate() = default;

  // The loop empties its message list (a history follows).
  virtual void clear() = 0;
  // The loop appends the message unchanged.
  virtual void insertAgentMessage(const ChatMessage& message) = 0;
};

}  // namespace orvanta
