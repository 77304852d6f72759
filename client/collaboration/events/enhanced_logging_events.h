#pragma once

#include <string>
#include <variant>

#include "client/framework/loop/event.h"

namespace orvanta {

// Events of the enhanced-logging loop that other parts of the client send: the session loop stops it; the
// loop starts itself.
struct EnhancedLoggingExternalEvent {
  struct Start {
    bool operator==(const Start&) const = default;
  };
  struct Stop {
    bool operator==(const Stop&) const = default;
  };
  struct Resume {
    bool operator==(const Resume&) const = default;
  };
  struct Pause {
    bool operator==(const Pause&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Stop, Start, Resume, Pause> value;
  bool operator==(const EnhancedLoggingExternalEvent&) const = default;
};

struct EnhancedLoggingEffectsFeedbackEvent {
  struct DidStart {
    bool operator==(const DidStart&) const = default;
  };
  struct DidStop {
    bool operator==(const DidStop&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidStart, DidStop> value;
  bool operator==(const EnhancedLoggingEffectsFeedbackEvent&) const = default;
};

struct EnhancedLoggingEffect {
  struct Start {
    bool operator==(const Start&) const = default;
  };
  // `recording`: the recorder was recording (started or paused), so it is asked to stop and hand over its
  // last chunk first.
  struct Stop {
    bool recording = false;
    bool operator==(const Stop&) const = default;
    std::string description() const { return recording ? "stop(recording)" : "stop"; }
  };
  struct Pause {
    bool operator==(const Pause&) const = default;
  };
  struct Resume {
    bool operator==(const Resume&) const = default;
  };
  struct CloseConnection {
    bool operator==(const CloseConnection&) const = default;
  };
  std::variant<Start, Stop, Pause, Resume, CloseConnection> value;
  bool operator==(const EnhancedLoggingEffect&) const = default;
};

}  // namespace orvanta
