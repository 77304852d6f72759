#pragma once

#include <variant>

#include "client/framework/loop/event.h"

namespace orvanta {

// The user changed where the focus goes in the chat pane.
struct StateUserEvent {
  struct AddFocusOnChatValue {
    bool focusOnChat = true;
    bool operator==(const AddFocusOnChatValue&) const = default;
  };
  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<AddFocusOnChatValue> value;
};

// What the "state" channel heard from the technician's side.
struct StateEffectsFeedbackEvent {
  struct InsertFocusOnChat {
    bool focusOnChat = true;
    bool operator==(const InsertFocusOnChat&) const = default;
  };
  struct StreamPaused {
    bool operator==(const StreamPaused&) const = default;
  };
  struct StreamResumed {
    bool operator==(const StreamResumed&) const = default;
  };
  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<InsertFocusOnChat, StreamPaused, StreamResumed> value;
};

struct StateEffect {
  // Stores the user's choice on the technician's side.
  struct SaveFocusOnChatValue {
    bool focusOnChat = true;
    bool operator==(const SaveFocusOnChatValue&) const = default;
  };
  std::variant<SaveFocusOnChatValue> value;
  bool operator==(const StateEffect&) const = default;
};

}  // namespace orvanta
