#pragma once

#include <variant>
#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the laser-pointer loop that other parts of the client send.
struct LaserPointerExternalEvent {
  struct Start {};
  struct Stop {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Start, Stop> value;
};

}  // namespace orvanta
