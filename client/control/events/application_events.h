#pragma once

#include <string>
#include <variant>
#include <vector>

#include "client/framework/loop/event.h"
#include "client/framework/models/application_model.h"

// The vocabulary of the application loop: what its view and the application's delegates send (user events),
// what other loops send (external events), what its own effects feed back, and the effects its reducer asks
// for. Cases without payload are empty structs. (sic) "Exisiting": the names the rest of the client uses.
namespace orvanta {

struct ApplicationUserEvent {
  // The user agreed to remove these copies of the client (as found by the last search).
  struct RemoveExisitingInstallations {
    std::vector<std::string> paths;
    bool operator==(const RemoveExisitingInstallations&) const = default;
  };
  // The user closed the main window while connected.
  struct Close {
    bool operator==(const Close&) const = default;
  };
  struct OpenScreenRecordingInSettings {
    bool operator==(const OpenScreenRecordingInSettings&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<RemoveExisitingInstallations, Close, OpenScreenRecordingInSettings> value;
};

// Events of the application loop that other parts of the client send.
struct ApplicationExternalEvent {
  // On: the session loops stop asking the user (consent, end confirmation, auto close, permission requests).
  struct SetUnattendedMode {
    bool on = false;
    bool operator==(const SetUnattendedMode&) const = default;
  };
  // Look for other copies of the application that keep screen recording from being allowed; `value` true
  // also opens the settings when none is found.
  struct DetectOtherCopiesOfAppBlockingScreenRecordingPermission {
    bool value = false;
    bool operator==(const DetectOtherCopiesOfAppBlockingScreenRecordingPermission&) const = default;
  };
  struct SetAppStartTime {
    ApplicationModel::Date time;
    bool operator==(const SetAppStartTime&) const = default;
  };
  // The computer is about to restart: prepare the relaunch and answer the pending termination.
  struct RequestReboot {
    bool operator==(const RequestReboot&) const = default;
  };
  struct ShowUI {
    bool operator==(const ShowUI&) const = default;
  };
  struct HideUI {
    bool operator==(const HideUI&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<SetUnattendedMode,
               DetectOtherCopiesOfAppBlockingScreenRecordingPermission,
               SetAppStartTime,
               RequestReboot,
               ShowUI,
               HideUI>
      value;
};

struct ApplicationEffectsFeedbackEvent {
  struct DidReadScreenRecordingCapability {
    bool granted = false;
    bool operator==(const DidReadScreenRecordingCapability&) const = default;
  };
  struct DidFailToRemoveExisitingInstallations {
    std::string message;
    bool operator==(const DidFailToRemoveExisitingInstallations&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidReadScreenRecordingCapability, DidFailToRemoveExisitingInstallations> value;
};

struct ApplicationEffect {
  struct DetectPreviousInstallations {
    bool openSettings = false;
    bool operator==(const DetectPreviousInstallations&) const = default;
  };
  struct RemoveExisitingInstallations {
    std::vector<std::string> paths;
    bool operator==(const RemoveExisitingInstallations&) const = default;
  };
  struct ShowMessage {
    std::string message;
    bool operator==(const ShowMessage&) const = default;
  };
  struct Close {
    bool operator==(const Close&) const = default;
  };
  struct SetUnattendedMode {
    bool operator==(const SetUnattendedMode&) const = default;
  };
  struct RequestReboot {
    bool operator==(const RequestReboot&) const = default;
  };
  struct OpenScreenRecordingInSettings {
    bool operator==(const OpenScreenRecordingInSettings&) const = default;
  };

  std::variant<DetectPreviousInstallations,
               RemoveExisitingInstallations,
               ShowMessage,
               Close,
               SetUnattendedMode,
               RequestReboot,
               OpenScreenRecordingInSettings>
      value;
  bool operator==(const ApplicationEffect&) const = default;
};

}  // namespace orvanta
