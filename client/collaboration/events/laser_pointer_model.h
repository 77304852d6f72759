#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The laser-pointer loop's model: whether the technician may annotate, since when, and on which display.
struct LaserPointerModel {
  static constexpr std::string_view typeName = "LaserPointerModel";
  using Clock = std::chrono::system_clock;

  bool started = false;
  // The last start or stop; absent before the first.
  std::optional<Clock::time_point> startDate;
  std::optional<std::string> requestor = std::string();
  // The shared display at the last start; absent while stopped.
  std::optional<uint32_t> screenId;

  bool operator==(const LaserPointerModel&) const = default;

  std::string stateDescription() const {
    std::string date = "nil";
    if (startDate)
      date = std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(startDate->time_since_epoch()).count());
    return std::string("started: ") + (started ? "true" : "false") + " date: " + date +
           ". id: " + (requestor ? *requestor : std::string("nil"));
  }
};

}  // namespace orvanta
