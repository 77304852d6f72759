#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "client/framework/loop/event.h"
#include "client/framework/models/brieflog_event.h"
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

// What the stream-settings channel and the loop's own effects report back.
struct StreamingEffectsFeedbackEvent {
  // The technician (or the switch to the fallback display) chose another display.
  struct DidChangeScreenSelection {
    uint32_t displayNumber = 0;
  };
  struct DidChangeFPS {
    int64_t fps = 0;
  };
  struct FailedToStartStream {
    std::string reason;
  };
  struct DidStopStreaming {};
  struct DidPauseStreaming {};
  struct DidResumeStreaming {};
  // The transport reported a usable connection.
  struct TransportCreated {};

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidChangeScreenSelection,
               DidChangeFPS,
               FailedToStartStream,
               DidStopStreaming,
               DidPauseStreaming,
               DidResumeStreaming,
               TransportCreated>
      value;
};

struct StreamingEffect {
  struct Start {
    bool withStreaming = false;
    bool operator==(const Start&) const = default;
    std::string description() const {
      return std::string("start(withStreaming: ") + (withStreaming ? "true" : "false") + ")";
    }
  };
  struct NotifyScreenSelection {
    uint32_t displayNumber = 0;
    bool operator==(const NotifyScreenSelection&) const = default;
    std::string description() const { return "notifyScreenSelection(" + std::to_string(displayNumber) + ")"; }
  };
  struct UpdateResolution {
    StreamingDisplay display;
    bool operator==(const UpdateResolution& other) const {
      return display == other.display && display.id == other.display.id;
    }
    std::string description() const { return "updateResolution(" + std::to_string(display.id) + ")"; }
  };
  struct ReportStatus {
    BrieflogEvent event;
    bool operator==(const ReportStatus&) const = default;
    std::string description() const { return "reportStatus(" + event.description() + ")"; }
  };
  struct StopStreaming {
    bool operator==(const StopStreaming&) const = default;
    std::string description() const { return "stopStreaming"; }
  };
  struct PauseStreaming {
    bool operator==(const PauseStreaming&) const = default;
    std::string description() const { return "pauseStreaming"; }
  };
  struct ResumeStreaming {
    bool operator==(const ResumeStreaming&) const = default;
    std::string description() const { return "resumeStreaming"; }
  };
  struct PrepareChannels {
    bool operator==(const PrepareChannels&) const = default;
    std::string description() const { return "prepareChannels"; }
  };
  struct Reset {
    bool operator==(const Reset&) const = default;
    std::string description() const { return "reset"; }
  };
  struct HandleDisplayChange {
    bool operator==(const HandleDisplayChange&) const = default;
    std::string description() const { return "handleDisplayChange"; }
  };
  struct UpdateRoomSettings {
    bool operator==(const UpdateRoomSettings&) const = default;
    std::string description() const { return "updateRoomSettings"; }
  };
  struct SwitchScreenIfNeeded {
    bool operator==(const SwitchScreenIfNeeded&) const = default;
    std::string description() const { return "switchScreenIfNeeded"; }
  };

  std::variant<Start,
               NotifyScreenSelection,
               UpdateResolution,
               ReportStatus,
               StopStreaming,
               PauseStreaming,
               ResumeStreaming,
               PrepareChannels,
               Reset,
               HandleDisplayChange,
               UpdateRoomSettings,
               SwitchScreenIfNeeded>
      value;

  bool operator==(const StreamingEffect&) const = default;
  std::string description() const {
    return std::visit([](const auto& item) { return item.description(); }, value);
  }
};

}  // namespace orvanta
