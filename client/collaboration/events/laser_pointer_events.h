#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the laser-pointer loop that other parts of the client send: the session loop starts and stops
// annotation.
struct LaserPointerExternalEvent {
  struct NetworkChanged {
    bool connected = false;
    bool operator==(const NetworkChanged&) const = default;
  };
  struct Start {
    bool operator==(const Start&) const = default;
  };
  struct Stop {
    bool operator==(const Stop&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Start, Stop, NetworkChanged> value;
  bool operator==(const LaserPointerExternalEvent&) const = default;
};

// What the loop's effect handlers report back; each carries the time and display it was read at, so that
// the reducer stays a function of model and event.
struct LaserPointerEffectsFeedbackEvent {
  using Clock = std::chrono::system_clock;
  struct DidChangeScreen {
    uint32_t displayId = 0;
    bool operator==(const DidChangeScreen&) const = default;
    std::string description() const { return "didChangeScreen(" + std::to_string(displayId) + ")"; }
  };
  struct DidStart {
    Clock::time_point now;
    uint32_t currentDisplayId = 0;
    bool operator==(const DidStart&) const = default;
    std::string description() const { return "didStart(display: " + std::to_string(currentDisplayId) + ")"; }
  };
  struct DidStop {
    Clock::time_point now;
    bool operator==(const DidStop&) const = default;
    std::string description() const { return "didStop"; }
  };

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidChangeScreen, DidStart, DidStop> value;
  bool operator==(const LaserPointerEffectsFeedbackEvent&) const = default;
};

struct LaserPointerEffect {
  // The brief activity log's "annotation enabled" line.
  struct ReportAnnotationEnabled {
    bool operator==(const ReportAnnotationEnabled&) const = default;
  };
  struct Start {
    bool operator==(const Start&) const = default;
  };
  struct Stop {
    bool operator==(const Stop&) const = default;
  };
  // The pointer window closes (the shared display changed).
  struct Invalidate {
    bool operator==(const Invalidate&) const = default;
  };
  std::variant<ReportAnnotationEnabled, Start, Stop, Invalidate> value;
  bool operator==(const LaserPointerEffect&) const = default;
};

}  // namespace orvanta
