#pragma once

#include <memory>
#include <string>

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
  // A published message as the server sent it (["pub", "chat", item, ...], unparsed): the loop decodes it
  // (ChatMessage::fromPublishedEvent) and appends it, or logs why it could not.
  virtual void insertPublishedMessage(std::string data) = 0;
};

// The "chat" channel as the chat loop uses it.
class ChatService {
 public:
  virtual ~ChatService() = default;

  // Held weakly.
  virtual void setChatDelegate(std::weak_ptr<ChatServiceDelegate> delegate) = 0;
  // Sends the user's text; the chat-info channel's typing notifications are enabled again when the command
  // completes.
  virtual void sendMessage(const std::string& text) = 0;
};

}  // namespace orvanta
