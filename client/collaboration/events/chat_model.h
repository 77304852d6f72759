#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/framework/loop/event.h"
#include "client/transport/channels/chat_message.h"

namespace orvanta {

// The chat transcript in delivery order: only the "chat" channel adds to it (a message the user sends comes
// back through the channel like any other), and a history delivered anew replaces it. A technician can send
// without end: the transcript keeps the newest `kMaximumMessages`, each message's text cut to
// `kMaximumMessageLength` bytes (at a character boundary).
struct ChatModel {
  static constexpr std::string_view typeName = "ChatModel";
  static constexpr std::size_t kMaximumMessages = 500;
  static constexpr std::size_t kMaximumMessageLength = 8192;

  std::vector<ChatMessage> messages;

  bool operator==(const ChatModel&) const = default;

  std::string stateDescription() const { return "Chat messages: " + std::to_string(messages.size()); }
};

struct ChatUserEvent {
  static constexpr EventCategory eventCategory = EventCategory::user;
  struct AddClientMessage {
    std::string message;
    bool operator==(const AddClientMessage&) const = default;
    // The conversation stays out of the loop log: only its length.
    std::string description() const {
      return "addClientMessage(length: " + std::to_string(message.size()) + ")";
    }
  };
  std::variant<AddClientMessage> value;
  bool operator==(const ChatUserEvent&) const = default;
};

struct ChatEffectsFeedbackEvent {
  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  struct InsertAgentMessage {
    ChatMessage message;
    bool operator==(const InsertAgentMessage&) const = default;
    std::string description() const {
      return "insertAgentMessage(mid: " + message.value.mid +
             ", length: " + std::to_string(message.value.message.size()) + ")";
    }
  };
  struct Clear {
    bool operator==(const Clear&) const = default;
    std::string description() const { return "clear"; }
  };
  std::variant<InsertAgentMessage, Clear> value;
  bool operator==(const ChatEffectsFeedbackEvent&) const = default;
};

struct ChatEffect {
  struct SendMessage {
    std::string message;
    bool operator==(const SendMessage&) const = default;
    std::string description() const { return "sendMessage(length: " + std::to_string(message.size()) + ")"; }
  };
  std::variant<SendMessage> value;
  bool operator==(const ChatEffect&) const = default;
};

}  // namespace orvanta
