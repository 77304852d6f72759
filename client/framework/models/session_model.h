#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/framework/models/permission_request.h"
#include "client/framework/models/recording_closing_state.h"
#include "client/framework/models/session_connection_info.h"
#include "client/framework/models/session_initiation_data.h"
#include "client/framework/models/session_window_view_mode.h"
#include "client/framework/models/support_config.h"
#include "client/framework/models/support_data.h"
#include "client/framework/models/viewer.h"

namespace orvanta {

// The one support session of the client: its code and identifier, what the back end returned for it, its
// lifecycle state, the technicians watching, their permission requests, the status lines shown to the user
// and the user's choices for the end of the session. A plain value: only the session loop makes new values
// (with the operations below, each returning a changed copy) and everyone else reads published copies.
struct SessionModel {
  // Names the session loop's thread "SessionModel Thread".
  static constexpr std::string_view typeName = "SessionModel";

  struct SessionConfiguration {
    double screenshotInterval = 0.075;
    // Viewers now in the session, keyed by their id.
    std::map<std::string, Viewer> attendeeList;
    // Every viewer ever seen in the session, keyed by id; never shrinks, so a viewer who left can still be
    // named.
    std::map<std::string, Viewer> archivedAttendeeList;
    bool isRecordingOptOutConfirm = false;

    // Field by field; a NaN interval never equals anything.
    bool operator==(const SessionConfiguration&) const = default;
    std::string description() const;
  };

  // Why session discovery failed.
  struct SessionInitiationFailureReason {
    struct NetworkError {
      std::string reason;
      int httpcode;
      bool operator==(const NetworkError&) const = default;
    };
    struct SessionEnded {
      bool operator==(const SessionEnded&) const = default;
    };
    struct OrganizationNotAllowed {
      bool operator==(const OrganizationNotAllowed&) const = default;
    };
    struct SessionClosed {
      bool operator==(const SessionClosed&) const = default;
    };
    struct Other {
      bool operator==(const Other&) const = default;
    };

    enum class Kind { networkError, sessionEnded, organizationNotAllowed, sessionClosed, other };

    using Value = std::variant<NetworkError, SessionEnded, OrganizationNotAllowed, SessionClosed, Other>;

    SessionInitiationFailureReason() : value(Other{}) {}
    explicit SessionInitiationFailureReason(Value value) : value(std::move(value)) {}

    static SessionInitiationFailureReason networkError(std::string reason, int httpcode) {
      return SessionInitiationFailureReason(NetworkError{std::move(reason), httpcode});
    }
    static SessionInitiationFailureReason sessionEnded() {
      return SessionInitiationFailureReason(SessionEnded{});
    }
    static SessionInitiationFailureReason organizationNotAllowed() {
      return SessionInitiationFailureReason(OrganizationNotAllowed{});
    }
    static SessionInitiationFailureReason sessionClosed() {
      return SessionInitiationFailureReason(SessionClosed{});
    }
    static SessionInitiationFailureReason other() { return SessionInitiationFailureReason(Other{}); }

    Value value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    bool operator==(const SessionInitiationFailureReason&) const = default;
    // The case name, with the payload for `networkError`: networkError(reason: "...", httpcode: 503).
    std::string description() const;
  };

  // Lifecycle state of the session.
  struct SessionState {
    struct FailedToInitiate {
      SessionInitiationFailureReason reason;
      bool operator==(const FailedToInitiate&) const = default;
    };
    struct FailedToJoinMeeting {
      std::string reason;
      bool operator==(const FailedToJoinMeeting&) const = default;
    };
    // The cases without payload share one alternative that carries the case.
    enum class Kind {
      failedToInitiate,
      failedToJoinMeeting,
      notStarted,
      initiating,
      initiated,
      joiningMeeting,
      joinedMeeting,
      pausing,
      resuming,
      started,
      paused,
      stopping,
      leaving,
      streamingStopped,
      disconnected,
    };

    static SessionState failedToInitiate(SessionInitiationFailureReason reason) {
      return SessionState(FailedToInitiate{std::move(reason)});
    }
    static SessionState failedToJoinMeeting(std::string reason) {
      return SessionState(FailedToJoinMeeting{std::move(reason)});
    }
    static SessionState notStarted() { return SessionState(Kind::notStarted); }
    static SessionState initiating() { return SessionState(Kind::initiating); }
    static SessionState initiated() { return SessionState(Kind::initiated); }
    static SessionState joiningMeeting() { return SessionState(Kind::joiningMeeting); }
    static SessionState joinedMeeting() { return SessionState(Kind::joinedMeeting); }
    static SessionState pausing() { return SessionState(Kind::pausing); }
    static SessionState resuming() { return SessionState(Kind::resuming); }
    static SessionState started() { return SessionState(Kind::started); }
    static SessionState paused() { return SessionState(Kind::paused); }
    static SessionState stopping() { return SessionState(Kind::stopping); }
    static SessionState leaving() { return SessionState(Kind::leaving); }
    static SessionState streamingStopped() { return SessionState(Kind::streamingStopped); }
    static SessionState disconnected() { return SessionState(Kind::disconnected); }

    SessionState() : value_(Kind::notStarted) {}

    Kind kind() const;
    // The payload of `failedToInitiate` / `failedToJoinMeeting`, or null for any other case.
    const SessionInitiationFailureReason* initiationFailureReason() const;
    const std::string* joinFailureReason() const;

    // Same case and, for the two failure cases, equal payloads.
    bool operator==(const SessionState&) const = default;
    // The case name; the two failure cases add their payload: failedToJoinMeeting(reason: "...").
    std::string description() const;

   private:
    explicit SessionState(Kind kind) : value_(kind) {}
    explicit SessionState(FailedToInitiate failure) : value_(std::move(failure)) {}
    explicit SessionState(FailedToJoinMeeting failure) : value_(std::move(failure)) {}

    std::variant<FailedToInitiate, FailedToJoinMeeting, Kind> value_;
  };

  enum class PermissionRequestApprovalType { request, autoApprove };

  std::optional<std::string> sessionID;
  // The session code.
  std::optional<std::string> sessionPin;
  SessionConfiguration configuration;
  SessionState state;
  std::optional<SupportConfig> sessionConfig;
  std::optional<SupportData> sessionData;
  std::optional<SessionConnectionInfo> connectionInfo;
  // Whether files received in the session are deleted when it closes.
  bool fileDeletionPolicy = true;
  PermissionRequestApprovalType permissionsApprovalType = PermissionRequestApprovalType::request;
  SessionWindowViewMode windowViewMode = SessionWindowViewMode::defaultViewMode;
  RecordingClosingState recordingClosing;
  // Status lines shown to the user, oldest first ("HH:mm:ss.SSS text").
  std::vector<std::string> statusMessages;
  // Unanswered requests, in arrival order.
  std::vector<PermissionRequest> pendingPermissionRequests;
  // Granted requests, in order of approval.
  std::vector<PermissionRequest> approvedPermissionRequests;

  bool operator==(const SessionModel&) const = default;

  // "SessionModel(sessionID: ..., ...)": every field but the status messages, the support configuration and
  // data only while the session is joined (joinedMeeting, pausing, resuming, started, paused). The session
  // code and host tokens are masked.
  std::string description() const;
  // The state's text form, for the loop log.
  std::string stateDescription() const { return state.description(); }

  // The name of the viewer with that id, present or departed, else the localised "Agent".
  std::string agentName(const std::string& viewerId) const;
  // The recording's download page from the support data, when it is there and is a URL.
  std::optional<std::string> recordingShareURL() const;

  SessionModel applyingInitiationData(const SessionInitiationData& data) const;
  // Records the recording opt-out choice when there is one.
  SessionModel startingSession(std::optional<bool> isRecordingOptOutConfirm) const;
  SessionModel addingPendingPermissionRequest(const PermissionRequest& request) const;
  // Appends to the approved list and drops every pending request of that technician, whatever its privilege.
  SessionModel approvingPermissionRequest(const PermissionRequest& request) const;
  SessionModel removingPendingPermissionRequest(const PermissionRequest& request) const;
  // Drops the technician's requests for that privilege (any privilege when none) from both lists.
  SessionModel removingPermissionRequest(const std::string& id,
                                         std::optional<PermissionPrivilege> privilege) const;
  SessionModel addingViewer(const Viewer& viewer) const;
  SessionModel removingViewer(const std::string& viewerId) const;
  // Replaces the present viewers with the list (a later duplicate id wins) and archives each of them.
  SessionModel updatingViewers(const std::vector<Viewer>& viewers) const;
  SessionModel addingStatusMessage(std::string message) const;
};

std::string_view caseName(SessionModel::PermissionRequestApprovalType type);

}  // namespace orvanta
