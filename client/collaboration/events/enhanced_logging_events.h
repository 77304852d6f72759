#pragma once

#include <variant>
#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the enhanced-logging loop that other parts of the client send.
struct EnhancedLoggingExternalEvent {
  struct Stop {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Stop> value;
};

}  // namespace orvanta
