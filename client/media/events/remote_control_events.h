#pragma once

#include <variant>
#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the remote-control loop that other parts of the client send.
struct RemoteControlUserEvent {
  struct StopPrivacyCurtain {};

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<StopPrivacyCurtain> value;
};

struct RemoteControlExternalEvent {
  struct Start {};
  struct Stop {};
  struct Pause {};
  struct Resume {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Start, Stop, Pause, Resume> value;
};

}  // namespace orvanta
