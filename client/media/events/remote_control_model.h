#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The remote-control loop's model.
struct RemoteControlModel {
  static constexpr std::string_view typeName = "RemoteControlModel";
  enum class RemoteControlState { initial, starting, started, paused, interrupted, stopping, stopped };

  static std::string caseName(RemoteControlState value) {
    switch (value) {
      case RemoteControlState::initial:
        return "initial";
      case RemoteControlState::starting:
        return "starting";
      case RemoteControlState::started:
        return "started";
      case RemoteControlState::paused:
        return "paused";
      case RemoteControlState::interrupted:
        return "interrupted";
      case RemoteControlState::stopping:
        return "stopping";
      case RemoteControlState::stopped:
        return "stopped";
    }
    return "unknown";
  }

  using Clock = std::chrono::system_clock;

  // When the loop was made; no event changes it.
  std::optional<Clock::time_point> startDate;
  RemoteControlState state = RemoteControlState::initial;
  bool privacyCurtainOn = false;
  // The technician who asked for the curtain (shown on it).
  std::optional<std::string> requestor;

  // Remote control is on while started, paused or interrupted, and paused in the last two.
  bool isOn() const {
    return state == RemoteControlState::started || state == RemoteControlState::paused ||
           state == RemoteControlState::interrupted;
  }
  bool isPaused() const {
    return state == RemoteControlState::paused || state == RemoteControlState::interrupted;
  }

  // The requestor alone is no change worth publishing: it only matters once the curtain shows.
  bool operator==(const RemoteControlModel& other) const {
    return state == other.state && startDate == other.startDate && privacyCurtainOn == other.privacyCurtainOn;
  }

  std::string stateDescription() const {
    std::string date = "nil";
    if (startDate) {
      date = "Optional(" +
             std::to_string(
                 std::chrono::duration_cast<std::chrono::seconds>(startDate->time_since_epoch()).count()) +
             ")";
    }
    return std::string("started: ") + (isOn() ? "true" : "false") + " date: " + date +
           ". paused: " + (isPaused() ? "true" : "false");
  }
};

}  // namespace orvanta
