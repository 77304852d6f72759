#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/control/ipc/inter_process_payload.h"
#include "client/framework/loop/event.h"
#include "platform/socketio/socket_io_connection.h"

namespace tarsel {

// How the service refused the agent's handshake.
enum class TarselSocketHandshakeErrorCode { badRequest, authorizationFailed, conflict };

// Why the agent's socket protocol ends a connection.
enum class TarselSocketDisconnectReason { badKeepAliveResponse, supportSessionEnded, other };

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
  };
  struct SetHideUI {
    bool hideUI;
  };
  struct Connect {};
  struct ShowUI {};
  struct SyncFields {};
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::user;
  std::variant<ValidateGroupKey, SetHideUI, Connect, ShowUI, SyncFields> value;
};

struct TarselClientExternalEvent {
  struct NetworkChanged {
    bool reachable;
  };
  struct PolicyOverride {
    SessionPromptPolicy policy;
  };
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::external;
  std::variant<NetworkChanged, PolicyOverride> value;
};

struct TarselClientEffectsFeedbackEvent {
  struct DidFailHandshake {
    TarselClientModel::HandshakeFailureReason reason;
  };
  struct DidDisconnect {
    TarselSocketDisconnectReason reason;
  };
  struct GroupKeyValidationSucceed {
    TarselClientModel::UserData userData;
  };
  struct HideUIPreferenceLoaded {
    bool hideUI;
  };
  struct SocketStateChanged {
    platform::socketio::SocketIoStatus status;
  };
  struct SupportAppStateChanged {
    TarselClientModel::SupportAppStatus state;
  };
  struct WillLaunchSupportSession {
    bool unattended;
  };
  struct DidCompleteHandshake {};
  struct GroupKeyValidationFailed {};
  struct PkgUIModeRequest {};
  struct SupportUserClosedMainWindow {};
  struct LoadPersistedHideUIPreference {};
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
};

struct TarselClientEffect {
  struct ValidateGroupKey {
    std::string key;
  };
  struct PersistHideUIPreference {
    bool hideUI;
  };
  struct SendPkgUIModeVisibility {
    bool showUI;
  };
  struct Connect {};
  struct StartHandshake {};
  struct StartMonitoringSupportSession {};
  struct StopMonitoringSupportSession {};
  struct SendKeepAlive {};
  struct Close {};
  struct LoadHideUIPreferenceFromStorage {};
  struct ClearPersistedSessionCode {};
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
               ClearPersistedSessionCode>
      value;
};

}  // namespace tarsel
