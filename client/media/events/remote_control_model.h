#pragma once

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

  RemoteControlState state = RemoteControlState::initial;
  bool privacyCurtainOn = false;

  bool operator==(const RemoteControlModel&) const = default;

  std::string stateDescription() const { return "RemoteControlModel(state: " + caseName(state) + ")"; }
};

}  // namespace orvanta
