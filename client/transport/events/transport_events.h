#pragma once

#include <string>
#include <variant>
#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the transport loop that other parts of the client send.
struct TransportExternalEvent {
  struct NetworkChanged {};
  struct Stop {};
  struct ReceivedReconnectToken {
    std::string token;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<NetworkChanged, Stop, ReceivedReconnectToken> value;
};

}  // namespace orvanta
