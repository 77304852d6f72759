#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The enhanced-logging loop's model.
struct EnhancedLoggingModel {
  static constexpr std::string_view typeName = "EnhancedLoggingModel";
  enum class EnhancedLoggingState { starting, started, stopped, paused };

  static std::string caseName(EnhancedLoggingState value) {
    switch (value) {
      case EnhancedLoggingState::starting:
        return "starting";
      case EnhancedLoggingState::started:
        return "started";
      case EnhancedLoggingState::stopped:
        return "stopped";
      case EnhancedLoggingState::paused:
        return "paused";
    }
    return "unknown";
  }

  EnhancedLoggingState state = EnhancedLoggingState::stopped;
  // Every transition clears it.
  std::optional<std::chrono::system_clock::time_point> startDate;

  bool operator==(const EnhancedLoggingModel&) const = default;

  std::string stateDescription() const {
    return "state: " + caseName(state) + " date: " +
           (startDate ? std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           startDate->time_since_epoch())
                                           .count())
                      : std::string("nil"));
  }
};

}  // namespace orvanta
