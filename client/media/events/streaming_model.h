#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/media/events/streaming_display.h"

namespace orvanta {

// The streaming loop's model.
struct StreamingModel {
  static constexpr std::string_view typeName = "StreamingModel";

  // `failed` carries the reason of the failure.
  struct StreamingState {
    enum class Kind { failed, initial, stopped, stopping, starting, pausing, resuming, active, paused };
    Kind kind = Kind::initial;
    std::string reason;

    bool operator==(const StreamingState&) const = default;
  };

  static std::string caseName(StreamingState::Kind value) {
    switch (value) {
      case StreamingState::Kind::failed:
        return "failed";
      case StreamingState::Kind::initial:
        return "initial";
      case StreamingState::Kind::stopped:
        return "stopped";
      case StreamingState::Kind::stopping:
        return "stopping";
      case StreamingState::Kind::starting:
        return "starting";
      case StreamingState::Kind::pausing:
        return "pausing";
      case StreamingState::Kind::resuming:
        return "resuming";
      case StreamingState::Kind::active:
        return "active";
      case StreamingState::Kind::paused:
        return "paused";
    }
    return "unknown";
  }

  StreamingState state;
  int64_t fps = 100;                       // the target frame rate the technician last set
  uint32_t currentDisplayID = 0;           // the shared display; 0 while none is chosen
  std::vector<StreamingDisplay> displays;  // learned from display-change events, in arrival order
  // Whether the screen may be captured (an X server lets every client read it), read again at every change.
  bool hasRecordingPermissions = true;

  bool operator==(const StreamingModel&) const = default;

  std::string stateDescription() const {
    return "StreamingModel(state: " + caseName(state.kind) +
           (state.kind == StreamingState::Kind::failed ? "(" + state.reason + ")" : "") + ")";
  }
};

}  // namespace orvanta
