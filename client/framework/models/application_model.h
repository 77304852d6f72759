#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orvanta {

// The application loop's model: whether the main window is shown and a few facts about this run.
struct ApplicationModel {
  static constexpr std::string_view typeName = "ApplicationModel";
  // The metrics analysis reads the start time from the models of a state change.
  static constexpr bool metricsReadModelStates = true;

  using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

  // (sic) `visibile`: the name the rest of the client uses.
  enum class UIState { visibile, hidden };

  // 0001-01-01 00:00:00 UTC: "never" for dates.
  static constexpr Date distantPast() { return Date(std::chrono::duration<double>(-62135596800.0)); }

  UIState uiState = UIState::hidden;
  // The result of the application loop's last screen-recording capability check.
  bool ableToShareScreen = false;
  bool unattendedMode = false;
  // A reboot was requested and is not resolved yet.
  bool rebootWaitsResolution = false;
  Date appStartTime = distantPast();

  bool operator==(const ApplicationModel&) const = default;

  // Four lines of the flags and the start time; the window state is not part of it.
  std::string stateDescription() const;
  std::string description() const;
};

std::string_view caseName(ApplicationModel::UIState state);

}  // namespace orvanta
