#pragma once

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

}  // namespace orvanta
