#pragma once

#include <variant>
#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the client loop that other parts of the client send.
struct ClientExternalEvent {
  struct NetworkChanged {
    bool connected = false;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<NetworkChanged> value;
};

}  // namespace orvanta
