#pragma once

#include <cstdint>
#include <variant>
#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the streaming loop that other parts of the client send.
struct StreamingUserEvent {
  struct ScreenSelected {
    uint32_t displayNumber = 0;
  };

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<ScreenSelected> value;
};

struct StreamingExternalEvent {
  struct Start {
    bool withStreaming = false;
  };
  struct Reset {};
  struct StopStreaming {};
  struct PauseStreaming {};
  struct ResumeStreaming {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Start, Reset, StopStreaming, PauseStreaming, ResumeStreaming> value;
};

}  // namespace orvanta
