#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/framework/loop/event.h"
#include "client/framework/models/brieflog_event.h"
#include "client/framework/models/permission_request.h"
#include "client/framework/models/recording_closing_state.h"
#include "client/framework/models/session_initiation_data.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/session_window_view_mode.h"
#include "client/framework/models/support_config.h"
#include "client/framework/models/support_data.h"
#include "client/framework/models/viewer.h"

// The vocabulary of the session loop: what the session views send (user events), what other loops, channels
// and services send (external events), what the loop's own effects and observers feed back, and the effects
// its reducers ask for. Cases without payload are empty structs. The loop log names a case by its type only,
// so payloads (the session code among them) never reach it.
namespace orvanta {

struct SessionUserEvent {
  struct ApprovePermissionRequest {
    PermissionRequest request;
    // Only chooses which brief log line is written.
    bool alwaysAllow = false;
    bool operator==(const ApprovePermissionRequest&) const = default;
  };
  struct RejectPermissionRequest {
    PermissionRequest request;
    bool operator==(const RejectPermissionRequest&) const = default;
  };
  struct UpdateFileDeletePolicy {
    bool value = true;
    bool operator==(const UpdateFileDeletePolicy&) const = default;
  };
  struct UpdateRecordingStorageChoice {
    RecordingStorageChoice choice = RecordingStorageChoice::deleteFromAgentStorage;
    bool operator==(const UpdateRecordingStorageChoice&) const = default;
  };
  struct UpdateDownloadRecordingCopy {
    bool value = false;
    bool operator==(const UpdateDownloadRecordingCopy&) const = default;
  };
  struct EndSession {
    bool operator==(const EndSession&) const = default;
  };
  struct PauseSession {
    bool operator==(const PauseSession&) const = default;
  };
  struct ResumeSession {
    bool operator==(const ResumeSession&) const = default;
  };
  struct StopRemoteControl {
    bool operator==(const StopRemoteControl&) const = default;
  };
  struct StopLaserPointer {
    bool operator==(const StopLaserPointer&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<ApprovePermissionRequest,
               RejectPermissionRequest,
               UpdateFileDeletePolicy,
               UpdateRecordingStorageChoice,
               UpdateDownloadRecordingCopy,
               EndSession,
               PauseSession,
               ResumeSession,
               StopRemoteControl,
               StopLaserPointer>
      value;
};

struct SessionExternalEvent {
  // The client loop has a session code: discovery starts.
  struct InitiateSession {
    std::string code;
    bool operator==(const InitiateSession&) const = default;
  };
  // The user consented: the support stream starts.
  struct StartSession {
    std::string code;
    std::optional<bool> optOutRecording;
    bool operator==(const StartSession&) const = default;
  };
  struct ShowPermissionRequest {
    PermissionRequest request;
    bool operator==(const ShowPermissionRequest&) const = default;
  };
  // No privilege: every request of that connection.
  struct PermissionRequestRemoved {
    std::string id;
    std::optional<PermissionPrivilege> privilege;
    bool operator==(const PermissionRequestRemoved&) const = default;
  };
  struct ApprovedRequestRemoved {
    std::string id;
    bool operator==(const ApprovedRequestRemoved&) const = default;
  };
  struct SetMainWindowViewMode {
    SessionWindowViewMode windowViewMode = SessionWindowViewMode::defaultViewMode;
    bool operator==(const SetMainWindowViewMode&) const = default;
  };
  // Any component's brief log line, written by the session loop.
  struct ReportStatus {
    BrieflogEvent event;
    bool operator==(const ReportStatus&) const = default;
  };
  struct EndSession {
    bool operator==(const EndSession&) const = default;
  };
  struct ShowRetrySession {
    bool operator==(const ShowRetrySession&) const = default;
  };
  struct DismissRetrySession {
    bool operator==(const DismissRetrySession&) const = default;
  };
  struct LeaveSession {
    bool operator==(const LeaveSession&) const = default;
  };
  struct PauseSession {
    bool operator==(const PauseSession&) const = default;
  };
  struct Reset {
    bool operator==(const Reset&) const = default;
  };
  struct BypassPermissionsRequests {
    bool operator==(const BypassPermissionsRequests&) const = default;
  };
  struct ApplyRecordingStorageChoice {
    bool operator==(const ApplyRecordingStorageChoice&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<InitiateSession,
               StartSession,
               ShowPermissionRequest,
               PermissionRequestRemoved,
               ApprovedRequestRemoved,
               SetMainWindowViewMode,
               ReportStatus,
               EndSession,
               ShowRetrySession,
               DismissRetrySession,
               LeaveSession,
               PauseSession,
               Reset,
               BypassPermissionsRequests,
               ApplyRecordingStorageChoice>
      value;
};

struct SessionEffectsFeedbackEvent {
  struct DidInitiateSession {
    SessionInitiationData initiationData;
    bool operator==(const DidInitiateSession&) const = default;
  };
  struct DidFailToInitiateSession {
    SessionModel::SessionInitiationFailureReason reason;
    bool operator==(const DidFailToInitiateSession&) const = default;
  };
  struct DidUpdateSessionID {
    std::string id;
    bool operator==(const DidUpdateSessionID&) const = default;
  };
  struct DidFailToJoinMeeting {
    std::string message;
    bool operator==(const DidFailToJoinMeeting&) const = default;
  };
  struct DidDownloadSupportServerData {
    SupportData data;
    bool operator==(const DidDownloadSupportServerData&) const = default;
  };
  struct DidApprovePermissionRequest {
    PermissionRequest request;
    bool operator==(const DidApprovePermissionRequest&) const = default;
  };
  struct DidRejectPermissionRequest {
    PermissionRequest request;
    bool operator==(const DidRejectPermissionRequest&) const = default;
  };
  struct DidRemovePermissionRequest {
    std::string id;
    std::optional<PermissionPrivilege> privilege;
    bool operator==(const DidRemovePermissionRequest&) const = default;
  };
  struct DidFailHandlingPermissionRequest {
    PermissionRequest request;
    bool operator==(const DidFailHandlingPermissionRequest&) const = default;
  };
  struct DidRequestAddViewer {
    Viewer viewer;
    bool operator==(const DidRequestAddViewer&) const = default;
  };
  struct DidRequestRemoveViewer {
    std::string id;
    bool operator==(const DidRequestRemoveViewer&) const = default;
  };
  struct DidRequestUpdateViewers {
    std::vector<Viewer> viewers;
    bool operator==(const DidRequestUpdateViewers&) const = default;
  };
  // One status line, "HH:mm:ss.SSS text".
  struct DidReceiveStatusMessage {
    std::string text;
    bool operator==(const DidReceiveStatusMessage&) const = default;
  };
  struct DidStartSession {
    bool operator==(const DidStartSession&) const = default;
  };
  struct DidAllowPrivacyCurtain {
    bool operator==(const DidAllowPrivacyCurtain&) const = default;
  };
  struct DidDenyPrivacyCurtain {
    bool operator==(const DidDenyPrivacyCurtain&) const = default;
  };
  struct DidPauseSession {
    bool operator==(const DidPauseSession&) const = default;
  };
  struct DidResumeSession {
    bool operator==(const DidResumeSession&) const = default;
  };
  struct DidEndSession {
    bool operator==(const DidEndSession&) const = default;
  };
  struct DidStopStreaming {
    bool operator==(const DidStopStreaming&) const = default;
  };

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidInitiateSession,
               DidFailToInitiateSession,
               DidUpdateSessionID,
               DidFailToJoinMeeting,
               DidDownloadSupportServerData,
               DidApprovePermissionRequest,
               DidRejectPermissionRequest,
               DidRemovePermissionRequest,
               DidFailHandlingPermissionRequest,
               DidRequestAddViewer,
               DidRequestRemoveViewer,
               DidRequestUpdateViewers,
               DidReceiveStatusMessage,
               DidStartSession,
               DidAllowPrivacyCurtain,
               DidDenyPrivacyCurtain,
               DidPauseSession,
               DidResumeSession,
               DidEndSession,
               DidStopStreaming>
      value;
};

struct SessionEffect {
  // Session discovery with the code (the name keeps its historic spelling).
  struct InitateMeeting {
    std::string code;
    bool operator==(const InitateMeeting&) const = default;
  };
  struct StartMeeting {
    std::string code;
    bool operator==(const StartMeeting&) const = default;
  };
  struct PostSessionStartFailure {
    std::string message;
    bool operator==(const PostSessionStartFailure&) const = default;
  };
  struct RemovePermissionRequest {
    std::string id;
    std::optional<PermissionPrivilege> privilege;
    bool operator==(const RemovePermissionRequest&) const = default;
  };
  struct CancelApprovedPermissionRequest {
    std::string id;
    std::optional<PermissionPrivilege> privilege;
    bool operator==(const CancelApprovedPermissionRequest&) const = default;
  };
  struct ApprovePermissionRequest {
    PermissionRequest request;
    bool operator==(const ApprovePermissionRequest&) const = default;
  };
  struct RejectPermissionRequest {
    PermissionRequest request;
    bool operator==(const RejectPermissionRequest&) const = default;
  };
  struct NotifyUserWithPermissionRequest {
    PermissionRequest request;
    bool operator==(const NotifyUserWithPermissionRequest&) const = default;
  };
  struct StartFeatureIfPermissionApproved {
    PermissionRequest request;
    bool operator==(const StartFeatureIfPermissionApproved&) const = default;
  };
  struct StopRemoteControlIfAgentLeft {
    std::string viewerId;
    bool operator==(const StopRemoteControlIfAgentLeft&) const = default;
  };
  struct StartRemoteControlIfAgentJoined {
    std::string viewerId;
    bool operator==(const StartRemoteControlIfAgentJoined&) const = default;
  };
  struct StartLaserPointerIfAgentJoined {
    std::string viewerId;
    bool operator==(const StartLaserPointerIfAgentJoined&) const = default;
  };
  struct StopLaserPointerIfAgentLeft {
    std::string viewerId;
    bool operator==(const StopLaserPointerIfAgentLeft&) const = default;
  };
  struct FetchPermissionsWhenViewerJoined {
    std::string viewerId;
    bool operator==(const FetchPermissionsWhenViewerJoined&) const = default;
  };
  struct CheckFeaturesIfViewersUpdated {
    std::vector<Viewer> viewers;
    bool operator==(const CheckFeaturesIfViewersUpdated&) const = default;
  };
  struct ReportStatus {
    BrieflogEvent event;
    bool operator==(const ReportStatus&) const = default;
  };
  struct UpdateThemeBranding {
    SupportConfig config;
    bool operator==(const UpdateThemeBranding&) const = default;
  };
  struct Reset {
    bool operator==(const Reset&) const = default;
  };
  struct EndMeeting {
    bool operator==(const EndMeeting&) const = default;
  };
  struct LeaveMeeting {
    bool operator==(const LeaveMeeting&) const = default;
  };
  struct ShowRetrySession {
    bool operator==(const ShowRetrySession&) const = default;
  };
  struct DismissRetrySession {
    bool operator==(const DismissRetrySession&) const = default;
  };
  struct StartStreaming {
    bool operator==(const StartStreaming&) const = default;
  };
  struct PauseSession {
    bool operator==(const PauseSession&) const = default;
  };
  struct ResumeSession {
    bool operator==(const ResumeSession&) const = default;
  };
  struct EndSession {
    bool operator==(const EndSession&) const = default;
  };
  struct PostSessionStart {
    bool operator==(const PostSessionStart&) const = default;
  };
  struct PauseRemoteControl {
    bool operator==(const PauseRemoteControl&) const = default;
  };
  struct ResumeRemoteControl {
    bool operator==(const ResumeRemoteControl&) const = default;
  };
  struct RevokePermissionsAndStopRemoteControl {
    bool operator==(const RevokePermissionsAndStopRemoteControl&) const = default;
  };
  struct RevokePermissionsAndStopLaserPointer {
    bool operator==(const RevokePermissionsAndStopLaserPointer&) const = default;
  };
  struct LoadStatusMessages {
    bool operator==(const LoadStatusMessages&) const = default;
  };
  struct SaveStatusMessages {
    bool operator==(const SaveStatusMessages&) const = default;
  };
  struct DisableScreenSleep {
    bool operator==(const DisableScreenSleep&) const = default;
  };
  struct EnableScreenSleep {
    bool operator==(const EnableScreenSleep&) const = default;
  };
  // Its handler does nothing.
  struct ApplyRecordingStorageChoice {
    bool operator==(const ApplyRecordingStorageChoice&) const = default;
  };

  std::variant<InitateMeeting,
               StartMeeting,
               PostSessionStartFailure,
               RemovePermissionRequest,
               CancelApprovedPermissionRequest,
               ApprovePermissionRequest,
               RejectPermissionRequest,
               NotifyUserWithPermissionRequest,
               StartFeatureIfPermissionApproved,
               StopRemoteControlIfAgentLeft,
               StartRemoteControlIfAgentJoined,
               StartLaserPointerIfAgentJoined,
               StopLaserPointerIfAgentLeft,
               FetchPermissionsWhenViewerJoined,
               CheckFeaturesIfViewersUpdated,
               ReportStatus,
               UpdateThemeBranding,
               Reset,
               EndMeeting,
               LeaveMeeting,
               ShowRetrySession,
               DismissRetrySession,
               StartStreaming,
               PauseSession,
               ResumeSession,
               EndSession,
               PostSessionStart,
               PauseRemoteControl,
               ResumeRemoteControl,
               RevokePermissionsAndStopRemoteControl,
               RevokePermissionsAndStopLaserPointer,
               LoadStatusMessages,
               SaveStatusMessages,
               DisableScreenSleep,
               EnableScreenSleep,
               ApplyRecordingStorageChoice>
      value;

  // For the reducer tests.
  bool operator==(const SessionEffect&) const = default;
};

}  // namespace orvanta
