#pragma once

#include <memory>
#include <vector>

namespace orvanta {

struct ChatInfo;

// The chat-info loop as the "chat_info" channel feeds it. Called on the socket queue; returns once the loop's
// thread has taken the list.
class ChatInfoServiceDelegate {
 public:
  virtual ~ChatInfoServiceDelegate() = default;

  // The loop replaces its list of participant states.
  virtual void updateChatInfo(const std::vector<ChatInfo>& chatInfoList) = 0;
};

// The "chat_info" channel as the chat and chat-info loops use it. Each typing operation runs on the channel's
// serial typing queue and returns once it ran there.
class ChatInfoService {
 public:
  virtual ~ChatInfoService() = default;

  // Held weakly.
  virtual void setChatInfoDelegate(std::weak_ptr<ChatInfoServiceDelegate> delegate) = 0;
  // "active" at the start of a burst of typing; "idle" 3.0 s after the last call. Nothing while suppressed.
  virtual void notifyUserTyping() = 0;
  // "idle" when the status was "active".
  virtual void notifyUserStopTyping() = 0;
  // "idle" whatever the status, and typing stays quiet until the next chat message command completes.
  virtual void notifyStopTypingBeforeSend() = 0;
};

}  // namespace orvanta
