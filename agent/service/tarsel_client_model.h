#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/ipc/inter_process_payload.h"
#include "client/framework/loop/event.h"
#include "platform/socketio/socket_io_connection.h"

namespace tarsel {

// How the service refused the agent's handshake; the raw values are the answer's "code".
enum class TarselSocketHandshakeErrorCode { badRequest = 400, authorizationFailed = 401, conflict = 409 };
std::optional<TarselSocketHandshakeErrorCode> handshakeErrorCode(int64_t raw);

// Why the agent's socket connection ended a session. The raw value is also the text shown and logged for it.
enum class TarselSocketDisconnectReason {
  unknown,
  terminated,
  normal,
  serverError,
  serverConnectionError,
  networkError,
  keepAliveError,
  startedOnOtherDevice
};
std::string_view rawValue(TarselSocketDisconnectReason reason);
// The case's own name ("normal", "serverError", ...).
std::string_view caseName(TarselSocketDisconnectReason reason);

// Whether the local user is asked before a session starts. Raw texts are matched exactly.
enum class SessionPromptPolicy { alwaysPrompt, autoPrompt, neverPrompt };
std::string_view rawValue(SessionPromptPolicy policy);
// The policy of a raw text ("always-prompt", "auto-prompt", "never-prompt"); anything else is none.
std::optional<SessionPromptPolicy> sessionPromptPolicy(std::string_view raw);

// The support client's own report of its session, from a "sessionStateResponse" payload.
struct SupportAppState {
  bool notstarted = false;
  bool streaming = false;
  bool paused = false;
  bool initiating = false;
  bool awaitsConsent = false;  // optional in the payload: false when missing or not a Boolean
  bool failedToStart = false;
  bool failedToInitiate = false;
  bool stopped = false;
  std::optional<std::string> supportSessionCode;  // "sessioncode" when it is a text

  // The report of a payload, or none when a required key is missing or not a Boolean (such a report must not
  // reach the launch decision).
  static std::optional<SupportAppState> decode(const orvanta::InterProcessPayload& payload);
  // `decode` for a received message: a payload that gives no report is logged (keys and value types only,
  // never the code) under "TarselClient Controller" and gives none.
  static std::optional<SupportAppState> fromMessage(const orvanta::InterProcessPayload& payload);
  // "Sessioon <code>. Not started. Not streaming. ..." for logs and the stream notice.
  std::string description() const;

  bool operator==(const SupportAppState&) const = default;
};

// The agent loop's model.
struct TarselClientModel {
  static constexpr std::string_view typeName = "TarselClientModel";

  struct UserData {
    std::string name;
    int64_t orgId = 0;
    bool operator==(const UserData&) const = default;
  };

  struct GroupKeyState {
    struct Initial {
      bool operator==(const Initial&) const = default;
    };
    struct ValidatingGroupKey {
      bool operator==(const ValidatingGroupKey&) const = default;
    };
    struct ValidatedGroupKey {
      UserData userData;
      bool operator==(const ValidatedGroupKey&) const = default;
    };
    struct InvalidGroupKey {
      bool operator==(const InvalidGroupKey&) const = default;
    };
    std::variant<Initial, ValidatingGroupKey, ValidatedGroupKey, InvalidGroupKey> value;
    bool operator==(const GroupKeyState&) const = default;
  };

  struct HandshakeFailureReason {
    std::string name;
    TarselSocketHandshakeErrorCode code = TarselSocketHandshakeErrorCode::badRequest;
    bool operator==(const HandshakeFailureReason&) const = default;
  };

  struct TarselClientState {
    struct Initial {
      bool operator==(const Initial&) const = default;
    };
    struct Connecting {
      bool operator==(const Connecting&) const = default;
    };
    struct DoingHandshake {
      bool operator==(const DoingHandshake&) const = default;
    };
    struct Connected {
      bool operator==(const Connected&) const = default;
    };
    struct HandshakeFailed {
      HandshakeFailureReason reason;
      bool operator==(const HandshakeFailed&) const = default;
    };
    std::variant<Initial, Connecting, DoingHandshake, Connected, HandshakeFailed> value;
    bool operator==(const TarselClientState&) const = default;
    // "initial", "connecting", "doingHandshake", "connected", "handshakeFailed <reason name>".
    std::string description() const;
  };

  enum class SupportAppStatus {
    unknown,
    notrunning,
    sessionEnded,
    awaitsConsent,
    running,
    stalled,
    streaming
  };
  enum class LaunchMode { attended, unattended };

  GroupKeyState groupKeyState;
  TarselClientState state;
  SupportAppStatus supportAppState = SupportAppStatus::unknown;
  platform::socketio::SocketIoStatus socketState = platform::socketio::SocketIoStatus::notConnected;
  std::string sessionPin;
  std::optional<SessionPromptPolicy> policyOverride;
  bool hideUI = true;
  std::optional<LaunchMode> launchMode;

  bool operator==(const TarselClientModel&) const = default;
  // The text form of `state`.
  std::string stateDescription() const { return state.description(); }
};

// The cases from `awaitsConsent` on.
bool isActive(TarselClientModel::SupportAppStatus status);
std::string_view description(TarselClientModel::SupportAppStatus status);

struct TarselClientUserEvent {
  struct ValidateGroupKey {
    std::string key;
    bool operator==(const ValidateGroupKey&) const = default;
  };
  struct SetHideUI {
    bool hideUI;
    bool operator==(const SetHideUI&) const = default;
  };
  struct Connect {
    bool operator==(const Connect&) const = default;
  };
  struct ShowUI {
    bool operator==(const ShowUI&) const = default;
  };
  struct SyncFields {
    bool operator==(const SyncFields&) const = default;
  };
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::user;
  std::variant<ValidateGroupKey, SetHideUI, Connect, ShowUI, SyncFields> value;
  bool operator==(const TarselClientUserEvent&) const = default;
};

struct TarselClientExternalEvent {
  struct NetworkChanged {
    bool reachable;
    bool operator==(const NetworkChanged&) const = default;
  };
  struct PolicyOverride {
    SessionPromptPolicy policy;
    bool operator==(const PolicyOverride&) const = default;
  };
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::external;
  std::variant<NetworkChanged, PolicyOverride> value;
  bool operator==(const TarselClientExternalEvent&) const = default;
};

struct TarselClientEffectsFeedbackEvent {
  struct DidFailHandshake {
    TarselClientModel::HandshakeFailureReason reason;
    bool operator==(const DidFailHandshake&) const = default;
  };
  struct DidDisconnect {
    TarselSocketDisconnectReason reason;
    bool operator==(const DidDisconnect&) const = default;
  };
  struct GroupKeyValidationSucceed {
    TarselClientModel::UserData userData;
    bool operator==(const GroupKeyValidationSucceed&) const = default;
  };
  struct HideUIPreferenceLoaded {
    bool hideUI;
    bool operator==(const HideUIPreferenceLoaded&) const = default;
  };
  struct SocketStateChanged {
    platform::socketio::SocketIoStatus status;
    bool operator==(const SocketStateChanged&) const = default;
  };
  struct SupportAppStateChanged {
    TarselClientModel::SupportAppStatus state;
    bool operator==(const SupportAppStateChanged&) const = default;
  };
  struct WillLaunchSupportSession {
    bool unattended;
    bool operator==(const WillLaunchSupportSession&) const = default;
  };
  struct DidCompleteHandshake {
    bool operator==(const DidCompleteHandshake&) const = default;
  };
  struct GroupKeyValidationFailed {
    bool operator==(const GroupKeyValidationFailed&) const = default;
  };
  struct PkgUIModeRequest {
    bool operator==(const PkgUIModeRequest&) const = default;
  };
  struct SupportUserClosedMainWindow {
    bool operator==(const SupportUserClosedMainWindow&) const = default;
  };
  struct LoadPersistedHideUIPreference {
    bool operator==(const LoadPersistedHideUIPreference&) const = default;
  };
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::effectsFeedback;
  std::variant<DidFailHandshake,
               DidDisconnect,
               GroupKeyValidationSucceed,
               HideUIPreferenceLoaded,
               SocketStateChanged,
               SupportAppStateChanged,
               WillLaunchSupportSession,
               DidCompleteHandshake,
               GroupKeyValidationFailed,
               PkgUIModeRequest,
               SupportUserClosedMainWindow,
               LoadPersistedHideUIPreference>
      value;
  bool operator==(const TarselClientEffectsFeedbackEvent&) const = default;
};

struct TarselClientEffect {
  struct ValidateGroupKey {
    std::string key;
    bool operator==(const ValidateGroupKey&) const = default;
  };
  struct PersistHideUIPreference {
    bool hideUI;
    bool operator==(const PersistHideUIPreference&) const = default;
  };
  struct SendPkgUIModeVisibility {
    bool showUI;
    bool operator==(const SendPkgUIModeVisibility&) const = default;
  };
  struct Connect {
    bool operator==(const Connect&) const = default;
  };
  struct StartHandshake {
    bool operator==(const StartHandshake&) const = default;
  };
  struct StartMonitoringSupportSession {
    bool operator==(const StartMonitoringSupportSession&) const = default;
  };
  struct StopMonitoringSupportSession {
    bool operator==(const StopMonitoringSupportSession&) const = default;
  };
  struct SendKeepAlive {
    bool operator==(const SendKeepAlive&) const = default;
  };
  struct Close {
    bool operator==(const Close&) const = default;
  };
  struct LoadHideUIPreferenceFromStorage {
    bool operator==(const LoadHideUIPreferenceFromStorage&) const = default;
  };
  struct ClearPersistedSessionCode {
    bool operator==(const ClearPersistedSessionCode&) const = default;
  };
  // The loop's own bookkeeping, kept out of the transitions so that they stay pure: the keepalive timer, the
  // power holds of a connected agent, and the network's retry of a pending validation.
  struct StartKeepAliveTimer {
    bool operator==(const StartKeepAliveTimer&) const = default;
  };
  struct CancelKeepAliveTimer {
    bool operator==(const CancelKeepAliveTimer&) const = default;
  };
  struct ReleasePowerAssertions {
    bool operator==(const ReleasePowerAssertions&) const = default;
  };
  // Hands the user event `validateGroupKey(key)` back to the loop; `networkRestored` logs why.
  struct RetryGroupKeyValidation {
    std::string key;
    bool networkRestored = false;
    bool operator==(const RetryGroupKeyValidation&) const = default;
  };
  std::variant<ValidateGroupKey,
               PersistHideUIPreference,
               SendPkgUIModeVisibility,
               Connect,
               StartHandshake,
               StartMonitoringSupportSession,
               StopMonitoringSupportSession,
               SendKeepAlive,
               Close,
               LoadHideUIPreferenceFromStorage,
               ClearPersistedSessionCode,
               StartKeepAliveTimer,
               CancelKeepAliveTimer,
               ReleasePowerAssertions,
               RetryGroupKeyValidation>
      value;
  bool operator==(const TarselClientEffect&) const = default;
};

}  // namespace tarsel
