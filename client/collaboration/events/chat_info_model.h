#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/framework/loop/event.h"
#include "client/transport/channels/chat_info.h"

namespace orvanta {

// The chat participants' activity as the "chat_info" channel last reported it; each report replaces it.
struct ChatInfoModel {
  static constexpr std::string_view typeName = "ChatInfoModel";

  std::vector<ChatInfo> chatInfoList;

  bool operator==(const ChatInfoModel&) const = default;

  std::string stateDescription() const {
    return "Chat info list count: " + std::to_string(chatInfoList.size());
  }
};

struct ChatInfoUserEvent {
  static constexpr EventCategory eventCategory = EventCategory::user;
  struct UserStartTyping {
    bool operator==(const UserStartTyping&) const = default;
    std::string description() const { return "userStartTyping"; }
  };
  struct UserStopTyping {
    bool operator==(const UserStopTyping&) const = default;
    std::string description() const { return "userStopTyping"; }
  };
  std::variant<UserStartTyping, UserStopTyping> value;
  bool operator==(const ChatInfoUserEvent&) const = default;
};

struct ChatInfoEffectsFeedbackEvent {
  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  struct UpdateChatInfo {
    std::vector<ChatInfo> list;
    bool operator==(const UpdateChatInfo&) const = default;
    std::string description() const { return "updateChatInfo(count: " + std::to_string(list.size()) + ")"; }
  };
  std::variant<UpdateChatInfo> value;
  bool operator==(const ChatInfoEffectsFeedbackEvent&) const = default;
};

struct ChatInfoEffect {
  struct NotifyUserTyping {
    bool operator==(const NotifyUserTyping&) const = default;
    std::string description() const { return "notifyUserTyping"; }
  };
  struct CancelNotifyUserTyping {
    bool operator==(const CancelNotifyUserTyping&) const = default;
    std::string description() const { return "cancelNotifyUserTyping"; }
  };
  struct PrepareForMessageSend {
    bool operator==(const PrepareForMessageSend&) const = default;
    std::string description() const { return "prepareForMessageSend"; }
  };
  std::variant<NotifyUserTyping, CancelNotifyUserTyping, PrepareForMessageSend> value;
  bool operator==(const ChatInfoEffect&) const = default;
};

}  // namespace orvanta
