#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/transport/channels/decode_result.h"

namespace orvanta {

// One chat message as the "chat" channel carries it, and the element of the chat loop's transcript. Every key
// is required and of its exact JSON type.
struct ChatMessage {
  struct MessageValue {
    std::string company;
    bool guest = false;
    std::string message;
    std::string mid;
    std::string name;
    std::string sender_id;
    int64_t timestamp = 0;  // "ts"
    std::string type;       // "agent" (a technician) or "host" (the user)

    bool operator==(const MessageValue&) const = default;
  };

  int64_t timestamp = 0;  // "ts": the sort key of the history
  MessageValue value;

  bool operator==(const ChatMessage&) const = default;

  // The message, or the description of the first member that is missing or of another type.
  static DecodeResult<ChatMessage> fromJSON(const nlohmann::json& json);
  // The message of a published event as the server sent it: the JSON array "pub", the channel, the message
  // map, then anything. Fails, with the reason, when the text is no event (as the socket checks every event)
  // or its message map none or not a message.
  static DecodeResult<ChatMessage> fromPublishedEvent(std::string_view data);
  nlohmann::json toJSON() const;
};

}  // namespace orvanta
