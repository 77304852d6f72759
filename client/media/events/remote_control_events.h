#pragma once

#include <optional>
#include <string>
#include <variant>

#include "client/framework/loop/event.h"
#include "client/framework/models/brieflog_event.h"

namespace orvanta {

// Events of the remote-control loop sent by the views, the session loop and the curtain's own dismissal.
struct RemoteControlUserEvent {
  struct StopPrivacyCurtain {};
  struct OpenAccessibilitySettings {};
  struct Pause {};
  struct Resume {};

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<StopPrivacyCurtain, OpenAccessibilitySettings, Pause, Resume> value;
};

// Events of the remote-control loop sent by the session loop, the other loops and the curtain channel.
struct RemoteControlExternalEvent {
  struct SetRequestor {
    std::optional<std::string> requestor;
  };
  struct Start {};
  struct Stop {};
  struct Pause {};
  struct Resume {};
  struct HidePrivacyCurtain {};
  struct ShowPrivacyCurtain {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<SetRequestor, Start, Stop, Pause, Resume, HidePrivacyCurtain, ShowPrivacyCurtain> value;
};

// What the loop's own effects report back. The executed command itself is not carried: the loop only writes
// the brief-log line for it.
struct RemoteControlEffectsFeedbackEvent {
  struct DidExecuteCommand {};
  struct DidExecuteSessionAwareCommand {};
  struct DidStart {};
  struct DidStop {};
  // An accepted "rcinterrupt" true; counts only while remote control is still started.
  struct DidInterrupt {};
  struct DidInterruptNotifyOnly {};
  // An accepted "rcinterrupt" false; ends only an interruption still in force, so a late reset never turns a
  // stopped or paused remote control back on.
  struct DidEndInterrupt {};

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidExecuteCommand,
               DidExecuteSessionAwareCommand,
               DidStart,
               DidStop,
               DidInterrupt,
               DidInterruptNotifyOnly,
               DidEndInterrupt>
      value;
};

struct RemoteControlEffect {
  struct ReportStatus {
    BrieflogEvent event;
    bool operator==(const ReportStatus&) const = default;
    std::string description() const { return "reportStatus(" + event.description() + ")"; }
  };
  struct NotifyInterrupt {
    double timeout = 0;
    bool operator==(const NotifyInterrupt&) const = default;
    std::string description() const { return "notifyInterrupt(" + std::to_string(timeout) + ")"; }
  };
  struct Start {
    bool operator==(const Start&) const = default;
    std::string description() const { return "start"; }
  };
  struct Stop {
    bool operator==(const Stop&) const = default;
    std::string description() const { return "stop"; }
  };
  struct StopPrivacyCurtain {
    bool operator==(const StopPrivacyCurtain&) const = default;
    std::string description() const { return "stopPrivacyCurtain"; }
  };
  struct OpenAccessibilitySettings {
    bool operator==(const OpenAccessibilitySettings&) const = default;
    std::string description() const { return "openAccessibilitySettings"; }
  };
  struct StartInterruptListener {
    bool operator==(const StartInterruptListener&) const = default;
    std::string description() const { return "startInterruptListener"; }
  };
  struct StopInterruptListener {
    bool operator==(const StopInterruptListener&) const = default;
    std::string description() const { return "stopInterruptListener"; }
  };

  std::variant<ReportStatus,
               NotifyInterrupt,
               Start,
               Stop,
               StopPrivacyCurtain,
               OpenAccessibilitySettings,
               StartInterruptListener,
               StopInterruptListener>
      value;

  bool operator==(const RemoteControlEffect&) const = default;
  std::string description() const {
    return std::visit([](const auto& item) { return item.description(); }, value);
  }
};

}  // namespace orvanta
