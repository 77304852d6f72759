#pragma once

#include <cstdint>
#include <variant>
#include "client/framework/loop/event.h"
#include "client/media/events/streaming_display.h"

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
  // From the display-change events.
  struct DisplayAdded {
    StreamingDisplay display;
  };
  struct DisplayRemoved {
    uint32_t displayID = 0;
  };
  struct ResolutionChanged {
    StreamingDisplay display;
  };
  struct FrameShapeChanged {
    StreamingDisplay display;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Start,
               Reset,
               StopStreaming,
               PauseStreaming,
               ResumeStreaming,
               DisplayAdded,
               DisplayRemoved,
               ResolutionChanged,
               FrameShapeChanged>
      value;
};

}  // namespace orvanta
