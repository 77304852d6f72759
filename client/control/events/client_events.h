#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/framework/loop/event.h"
#include "client/framework/models/brieflog_event.h"
#include "client/framework/models/session_model.h"

// The vocabulary of the client loop: what the views and application delegates send (user events), what other
// loops and services send (external events), what its own effects and observers feed back, and the effects
// its reducers ask for. Cases without payload are empty structs. The loop log names a case by its type only,
// so the session code in a payload never reaches it.
namespace orvanta {

struct ClientUserEvent {
  // A code to resolve; none: back to the prompt.
  struct DiscoverSession {
    std::optional<std::string> code;
    bool fromCommandLine = false;
    bool operator==(const DiscoverSession&) const = default;
  };
  // The consent view's answer; a decline has no opt-out choice.
  struct AuthorizeSession {
    bool accepted = false;
    std::optional<bool> optOutRecording;
    bool operator==(const AuthorizeSession&) const = default;
  };
  struct EndSession {
    bool operator==(const EndSession&) const = default;
  };
  struct LeaveSession {
    bool operator==(const LeaveSession&) const = default;
  };
  struct EndSessionAndCloseImmediately {
    bool operator==(const EndSessionAndCloseImmediately&) const = default;
  };
  struct CloseWindow {
    bool operator==(const CloseWindow&) const = default;
  };
  struct Close {
    bool operator==(const Close&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<DiscoverSession,
               AuthorizeSession,
               EndSession,
               LeaveSession,
               EndSessionAndCloseImmediately,
               CloseWindow,
               Close>
      value;
};

struct ClientExternalEvent {
  struct NetworkChanged {
    bool connected = false;
    bool operator==(const NetworkChanged&) const = default;
  };
  // Skip the consent question. From the launch's options or the agent it holds for every session; for consent
  // the user already gave to the session being discovered (`storedForSession`) it holds until the next
  // discovery or retry.
  struct BypassConfirmConsent {
    bool storedForSession = false;
    bool operator==(const BypassConfirmConsent&) const = default;
  };
  struct BypassConfirmEndSession {
    bool operator==(const BypassConfirmEndSession&) const = default;
  };
  struct RequireConfirmEndSession {
    bool operator==(const RequireConfirmEndSession&) const = default;
  };
  struct BypassAutoClose {
    bool operator==(const BypassAutoClose&) const = default;
  };
  // Discover again with the session model's identifier.
  struct RetrySession {
    bool operator==(const RetrySession&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<NetworkChanged,
               BypassConfirmConsent,
               BypassConfirmEndSession,
               RequireConfirmEndSession,
               BypassAutoClose,
               RetrySession>
      value;
};

struct ClientEffectsFeedbackEvent {
  struct DidFailValidatingDevice {
    std::string reason;
    bool operator==(const DidFailValidatingDevice&) const = default;
  };
  // None: the session loop fell back to disconnected while initiating.
  struct DidFailToDiscoverSession {
    std::optional<SessionModel::SessionInitiationFailureReason> reason;
    bool operator==(const DidFailToDiscoverSession&) const = default;
  };
  struct DidFailToStartSession {
    std::string reason;
    bool operator==(const DidFailToStartSession&) const = default;
  };
  struct DidUpdateAutoClose {
    int timeRemaining = 0;
    bool operator==(const DidUpdateAutoClose&) const = default;
  };
  struct DidConfirmEndSession {
    bool confirmed = false;
    bool operator==(const DidConfirmEndSession&) const = default;
  };
  struct DidProceedWithInvalidCertificate {
    bool proceed = false;
    bool operator==(const DidProceedWithInvalidCertificate&) const = default;
  };
  struct DidExceedAuthorizationTimeout {
    bool operator==(const DidExceedAuthorizationTimeout&) const = default;
  };
  struct DidStartConnection {
    bool operator==(const DidStartConnection&) const = default;
  };
  struct DidDiscoverSession {
    bool operator==(const DidDiscoverSession&) const = default;
  };
  struct DidValidateDevice {
    bool operator==(const DidValidateDevice&) const = default;
  };
  struct DidSkipValidationDevice {
    bool operator==(const DidSkipValidationDevice&) const = default;
  };
  struct DidStartSession {
    bool operator==(const DidStartSession&) const = default;
  };
  struct DidEndSession {
    bool operator==(const DidEndSession&) const = default;
  };
  struct DidStopServices {
    bool operator==(const DidStopServices&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidFailValidatingDevice,
               DidFailToDiscoverSession,
               DidFailToStartSession,
               DidUpdateAutoClose,
               DidConfirmEndSession,
               DidProceedWithInvalidCertificate,
               DidExceedAuthorizationTimeout,
               DidStartConnection,
               DidDiscoverSession,
               DidValidateDevice,
               DidSkipValidationDevice,
               DidStartSession,
               DidEndSession,
               DidStopServices>
      value;
};

struct ClientEffect {
  struct DiscoverSession {
    std::string code;
    bool operator==(const DiscoverSession&) const = default;
  };
  // Stores the consent and starts the session.
  struct StartSession {
    std::optional<bool> optOutRecording;
    bool operator==(const StartSession&) const = default;
  };
  // None: the session's configured duration, if any.
  struct StartAutoClose {
    std::optional<int> countdown;
    bool operator==(const StartAutoClose&) const = default;
  };
  // Below 1: at once; otherwise after a countdown of that many seconds.
  struct Close {
    int delay = 0;
    bool operator==(const Close&) const = default;
  };
  struct HandleDiscoveryFailure {
    SessionModel::SessionInitiationFailureReason reason;
    bool operator==(const HandleDiscoveryFailure&) const = default;
  };
  struct HandleSessionInitiationFailure {
    std::string reason;
    bool operator==(const HandleSessionInitiationFailure&) const = default;
  };
  struct HandleDeviceValidationFailed {
    std::string reason;
    bool operator==(const HandleDeviceValidationFailed&) const = default;
  };
  struct ReportStatus {
    BrieflogEvent event;
    bool operator==(const ReportStatus&) const = default;
  };
  struct ReportStatuses {
    std::vector<BrieflogEvent> events;
    bool operator==(const ReportStatuses&) const = default;
  };
  struct StartAuthorizationMonitor {
    bool operator==(const StartAuthorizationMonitor&) const = default;
  };
  struct CheckAuthorizationProgress {
    bool operator==(const CheckAuthorizationProgress&) const = default;
  };
  struct NotifyUserDenyConsent {
    bool operator==(const NotifyUserDenyConsent&) const = default;
  };
  struct ValidateDevice {
    bool operator==(const ValidateDevice&) const = default;
  };
  struct EndSupport {
    bool operator==(const EndSupport&) const = default;
  };
  struct LeaveSession {
    bool operator==(const LeaveSession&) const = default;
  };
  struct EndSupportAndClose {
    bool operator==(const EndSupportAndClose&) const = default;
  };
  // Declared for the views' sake; nothing produces or handles it.
  struct ShowPermissionRequest {
    bool operator==(const ShowPermissionRequest&) const = default;
  };
  struct ConfirmEndSession {
    bool operator==(const ConfirmEndSession&) const = default;
  };
  struct CancelConfirmEndSession {
    bool operator==(const CancelConfirmEndSession&) const = default;
  };
  struct DetectOtherInstallations {
    bool operator==(const DetectOtherInstallations&) const = default;
  };
  struct StopServices {
    bool operator==(const StopServices&) const = default;
  };
  // Remembers that the user accepted an invalid certificate for this session (the name keeps its historic
  // spelling).
  struct SaveIgnoreCertWarninigIDs {
    bool operator==(const SaveIgnoreCertWarninigIDs&) const = default;
  };

  std::variant<DiscoverSession,
               StartSession,
               StartAutoClose,
               Close,
               HandleDiscoveryFailure,
               HandleSessionInitiationFailure,
               HandleDeviceValidationFailed,
               ReportStatus,
               ReportStatuses,
               StartAuthorizationMonitor,
               CheckAuthorizationProgress,
               NotifyUserDenyConsent,
               ValidateDevice,
               EndSupport,
               LeaveSession,
               EndSupportAndClose,
               ShowPermissionRequest,
               ConfirmEndSession,
               CancelConfirmEndSession,
               DetectOtherInstallations,
               StopServices,
               SaveIgnoreCertWarninigIDs>
      value;

  bool operator==(const ClientEffect&) const = default;
};

}  // namespace orvanta
