#include "client/control/session/session_reducer.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "client/framework/loop/loop_description.h"

namespace orvanta {

// Readable failures: the model's text form, and the effect's case with its brief log line when it has one.
void PrintTo(const SessionModel& model, std::ostream* out) {
  *out << model.description() << " statusMessages: " << model.statusMessages.size();
}
void PrintTo(const SessionEffect& effect, std::ostream* out) {
  *out << describeLoopValue(effect);
  if (const auto* status = std::get_if<SessionEffect::ReportStatus>(&effect.value))
    *out << "(" << status->event.localizedMessage([](std::string_view key) { return std::string(key); })
         << ")";
}

namespace {

using U = SessionUserEvent;
using X = SessionExternalEvent;
using F = SessionEffectsFeedbackEvent;
using E = SessionEffect;
using State = SessionModel::SessionState;
using Kind = BrieflogEvent::Kind;

// One row: the model before, the event, the model the reducer returns (none: the model does not change) and
// the effects in order.
struct Row {
  std::string name;
  SessionModel model;
  SessionEvent event;
  std::optional<SessionModel> next;
  std::vector<SessionEffect> effects;
};

void expectRows(const std::vector<Row>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const SessionUpdate result = reduceSession(row.model, row.event);
    EXPECT_EQ(result.model.has_value(), row.next.has_value());
    if (result.model && row.next) {
      EXPECT_EQ(*result.model, *row.next);
    }
    EXPECT_EQ(result.effects, row.effects);
  }
}

PermissionRequest request(PermissionPrivilege privilege,
                          std::string id = "conn-1",
                          std::string name = "Alex") {
  return PermissionRequest{std::move(id), std::move(name), privilege,
                           PermissionRequest{}.date + std::chrono::duration<double>(1781584200.0)};
}

SessionModel inState(State state) {
  SessionModel model;
  model.state = std::move(state);
  return model;
}

template <typename T>
T with(T value, auto change) {
  change(value);
  return value;
}

E status(BrieflogEvent event) {
  return E{E::ReportStatus{std::move(event)}};
}

const PermissionRequest rc = request(PermissionPrivilege::remotecontrol);
const PermissionRequest lp = request(PermissionPrivilege::laserpointer);
const PermissionRequest curtain = request(PermissionPrivilege::privacycurtain);

// A session well under way: identified, configured, watched, with requests and status lines.
SessionModel runningSession() {
  SessionModel model;
  model.sessionID = "S-42";
  model.sessionPin = "123456789";
  model.state = State::started();
  model.sessionConfig = SupportConfig{};
  model.sessionConfig->settings.startWithRC = true;
  model.sessionData = SupportData{};
  model.connectionInfo =
      SessionConnectionInfo{"https://session.example", SessionPlatform::remoteSupport, "t", "d"};
  model.fileDeletionPolicy = false;
  model.permissionsApprovalType = SessionModel::PermissionRequestApprovalType::autoApprove;
  model.windowViewMode = SessionWindowViewMode::onlyFileTrasfer;
  model.recordingClosing.downloadCopy = true;
  model.statusMessages = {"10:00:00.000 Technician joined (Alex)"};
  model.configuration.isRecordingOptOutConfirm = true;
  model.configuration.attendeeList["v-1"] = Viewer{"Alex", "v-1", 0.1, std::nullopt};
  model.configuration.archivedAttendeeList["v-1"] = Viewer{"Alex", "v-1", 0.1, std::nullopt};
  model.configuration.archivedAttendeeList["v-0"] = Viewer{"Sam", "v-0", 0.2, std::nullopt};
  model.pendingPermissionRequests = {lp};
  model.approvedPermissionRequests = {request(PermissionPrivilege::remotecontrol, "v-1")};
  return model;
}

TEST(SessionReducerTest, UserEvents) {
  const SessionModel started = inState(State::started());
  expectRows({
      {"approve remote control",
       started,
       U{U::ApprovePermissionRequest{rc, false}},
       std::nullopt,
       {E{E::ApprovePermissionRequest{rc}}, status(BrieflogEvent(Kind::rcAllowed))}},
      {"approve remote control always",
       started,
       U{U::ApprovePermissionRequest{rc, true}},
       std::nullopt,
       {E{E::ApprovePermissionRequest{rc}}, status(BrieflogEvent(Kind::rcAllowedPersistently))}},
      {"approve laser pointer",
       started,
       U{U::ApprovePermissionRequest{lp, false}},
       std::nullopt,
       {E{E::ApprovePermissionRequest{lp}}, status(BrieflogEvent(Kind::annotationAllowed))}},
      {"approve laser pointer always",
       started,
       U{U::ApprovePermissionRequest{lp, true}},
       std::nullopt,
       {E{E::ApprovePermissionRequest{lp}}, status(BrieflogEvent(Kind::annotationAllowedPersistently))}},
      {"approve curtain",
       started,
       U{U::ApprovePermissionRequest{curtain, false}},
       std::nullopt,
       {E{E::ApprovePermissionRequest{curtain}}, status(BrieflogEvent(Kind::curtainAllowed))}},
      {"approve curtain always logs the same line",
       started,
       U{U::ApprovePermissionRequest{curtain, true}},
       std::nullopt,
       {E{E::ApprovePermissionRequest{curtain}}, status(BrieflogEvent(Kind::curtainAllowed))}},
      {"reject remote control",
       started,
       U{U::RejectPermissionRequest{rc}},
       std::nullopt,
       {E{E::RejectPermissionRequest{rc}}, status(BrieflogEvent(Kind::rcRejected))}},
      {"reject laser pointer",
       started,
       U{U::RejectPermissionRequest{lp}},
       std::nullopt,
       {E{E::RejectPermissionRequest{lp}}, status(BrieflogEvent(Kind::annotationRejected))}},
      {"reject curtain",
       started,
       U{U::RejectPermissionRequest{curtain}},
       std::nullopt,
       {E{E::RejectPermissionRequest{curtain}}, status(BrieflogEvent(Kind::curtainRejected))}},
      {"file delete policy",
       started,
       U{U::UpdateFileDeletePolicy{false}},
       with(started, [](SessionModel& m) { m.fileDeletionPolicy = false; }),
       {}},
      {"recording storage choice",
       started,
       U{U::UpdateRecordingStorageChoice{RecordingStorageChoice::saveForAgent}},
       with(started,
            [](SessionModel& m) { m.recordingClosing.storageChoice = RecordingStorageChoice::saveForAgent; }),
       {}},
      {"download recording copy",
       started,
       U{U::UpdateDownloadRecordingCopy{true}},
       with(started, [](SessionModel& m) { m.recordingClosing.downloadCopy = true; }),
       {}},
      {"end session", started, U{U::EndSession{}}, inState(State::stopping()), {E{E::EndMeeting{}}}},
      {"end session again after the end",
       inState(State::disconnected()),
       U{U::EndSession{}},
       inState(State::stopping()),
       {E{E::EndMeeting{}}}},
      {"end session while stopping",
       inState(State::stopping()),
       U{U::EndSession{}},
       inState(State::stopping()),
       {E{E::EndMeeting{}}}},
      {"pause", started, U{U::PauseSession{}}, inState(State::pausing()), {E{E::PauseSession{}}}},
      {"resume",
       inState(State::paused()),
       U{U::ResumeSession{}},
       inState(State::resuming()),
       {E{E::ResumeSession{}}}},
      {"stop remote control",
       started,
       U{U::StopRemoteControl{}},
       std::nullopt,
       {E{E::RevokePermissionsAndStopRemoteControl{}}, status(BrieflogEvent(Kind::rcDisabledByUser))}},
      {"stop laser pointer",
       started,
       U{U::StopLaserPointer{}},
       std::nullopt,
       {E{E::RevokePermissionsAndStopLaserPointer{}}, status(BrieflogEvent(Kind::annotationDisabledByUser))}},
  });
}

TEST(SessionReducerTest, ExternalEvents) {
  const SessionModel fresh;
  const SessionModel started = inState(State::started());
  const SessionModel optedOut =
      with(fresh, [](SessionModel& m) { m.configuration.isRecordingOptOutConfirm = true; });
  expectRows({
      {"initiate keeps the code out of the model",
       fresh,
       X{X::InitiateSession{"123456789"}},
       inState(State::initiating()),
       {E{E::InitateMeeting{"123456789"}}}},
      {"start without opt-out value",
       optedOut,
       X{X::StartSession{"123456789", std::nullopt}},
       with(optedOut,
            [](SessionModel& m) {
              m.sessionPin = "123456789";
              m.state = State::joiningMeeting();
            }),
       {E{E::StartMeeting{"123456789"}}, E{E::DisableScreenSleep{}}}},
      {"start with opt-out false",
       optedOut,
       X{X::StartSession{"123456789", false}},
       with(fresh,
            [](SessionModel& m) {
              m.sessionPin = "123456789";
              m.state = State::joiningMeeting();
            }),
       {E{E::StartMeeting{"123456789"}}, E{E::DisableScreenSleep{}}}},
      {"show remote control request",
       started,
       X{X::ShowPermissionRequest{rc}},
       with(started, [](SessionModel& m) { m.pendingPermissionRequests = {rc}; }),
       {status(BrieflogEvent::rcRequested("Alex")), E{E::NotifyUserWithPermissionRequest{rc}}}},
      {"show laser pointer request",
       started,
       X{X::ShowPermissionRequest{lp}},
       with(started, [](SessionModel& m) { m.pendingPermissionRequests = {lp}; }),
       {status(BrieflogEvent::annotationRequest("Alex")), E{E::NotifyUserWithPermissionRequest{lp}}}},
      {"show curtain request",
       started,
       X{X::ShowPermissionRequest{curtain}},
       with(started, [](SessionModel& m) { m.pendingPermissionRequests = {curtain}; }),
       {status(BrieflogEvent::curtainRequested("Alex")), E{E::NotifyUserWithPermissionRequest{curtain}}}},
      {"a request repeated while it waits asks nothing again",
       with(started, [](SessionModel& m) { m.pendingPermissionRequests = {rc}; }),
       X{X::ShowPermissionRequest{rc}},
       std::nullopt,
       {}},
      {"another privilege of the same technician is asked",
       with(started, [](SessionModel& m) { m.pendingPermissionRequests = {rc}; }),
       X{X::ShowPermissionRequest{lp}},
       with(started,
            [](SessionModel& m) {
              m.pendingPermissionRequests = {rc, lp};
            }),
       {status(BrieflogEvent::annotationRequest("Alex")), E{E::NotifyUserWithPermissionRequest{lp}}}},
      {"pending request removed",
       started,
       X{X::PermissionRequestRemoved{"conn-1", PermissionPrivilege::laserpointer}},
       std::nullopt,
       {E{E::RemovePermissionRequest{"conn-1", PermissionPrivilege::laserpointer}}}},
      {"approved request removed",
       started,
       X{X::ApprovedRequestRemoved{"conn-1"}},
       std::nullopt,
       {E{E::CancelApprovedPermissionRequest{"conn-1", std::nullopt}}}},
      {"window view mode",
       started,
       X{X::SetMainWindowViewMode{SessionWindowViewMode::onlyFileTrasfer}},
       with(started, [](SessionModel& m) { m.windowViewMode = SessionWindowViewMode::onlyFileTrasfer; }),
       {}},
      {"report status",
       started,
       X{X::ReportStatus{BrieflogEvent(Kind::streamPaused)}},
       std::nullopt,
       {status(BrieflogEvent(Kind::streamPaused))}},
      {"show retry", started, X{X::ShowRetrySession{}}, std::nullopt, {E{E::ShowRetrySession{}}}},
      {"dismiss retry", started, X{X::DismissRetrySession{}}, std::nullopt, {E{E::DismissRetrySession{}}}},
      {"leave", started, X{X::LeaveSession{}}, inState(State::stopping()), {E{E::LeaveMeeting{}}}},
      {"pause from outside also pauses remote control",
       started,
       X{X::PauseSession{}},
       inState(State::pausing()),
       {E{E::PauseSession{}}, E{E::PauseRemoteControl{}}}},
      {"reset restores every initial value",
       runningSession(),
       X{X::Reset{}},
       SessionModel{},
       {E{E::Reset{}}}},
      {"bypass permission requests",
       started,
       X{X::BypassPermissionsRequests{}},
       with(started,
            [](SessionModel& m) {
              m.permissionsApprovalType = SessionModel::PermissionRequestApprovalType::autoApprove;
            }),
       {}},
      {"apply recording storage choice",
       started,
       X{X::ApplyRecordingStorageChoice{}},
       std::nullopt,
       {E{E::ApplyRecordingStorageChoice{}}}},
  });
}

TEST(SessionReducerTest, ExternalEndSessionEndsTheMeetingOnceInEveryState) {
  const std::vector<State> endsOnce = {
      State::failedToInitiate(SessionModel::SessionInitiationFailureReason::sessionEnded()),
      State::failedToJoinMeeting("full"),
      State::notStarted(),
      State::initiating(),
      State::initiated(),
      State::joiningMeeting(),
      State::joinedMeeting(),
      State::pausing(),
      State::resuming(),
      State::started(),
      State::paused(),
      State::leaving(),
  };
  std::vector<Row> rows;
  for (const auto& state : endsOnce) {
    rows.push_back({"from " + state.description(),
                    runningSession(),
                    X{X::EndSession{}},
                    std::nullopt,
                    {E{E::EndMeeting{}}, E{E::EnableScreenSleep{}}}});
    rows.back().model.state = state;
    rows.back().next = with(runningSession(), [](SessionModel& m) { m.state = State::stopping(); });
  }
  for (const auto& state : {State::stopping(), State::streamingStopped(), State::disconnected()}) {
    rows.push_back(
        {"ignored in " + state.description(), inState(state), X{X::EndSession{}}, std::nullopt, {}});
  }
  expectRows(rows);
}

TEST(SessionReducerTest, FeedbackEventsOfTheSessionsRoad) {
  SupportConfig config;
  config.id = "S-42";
  config.pin = 123456789;
  config.sessionFeatures.autoCloseFileRetention = AutoCloseFileRetentionPolicy::keep;
  const SessionConnectionInfo info{"https://session.example", SessionPlatform::remoteSupport, "host-token",
                                   "dev"};
  SupportData data;
  data.settings = SupportData::Settings{true};

  const SessionModel initiating = with(inState(State::initiating()), [](SessionModel& m) {
    m.statusMessages = {"09:59:59.000 Earlier line"};
  });
  const SessionModel started = runningSession();

  expectRows({
      {"discovery done",
       initiating,
       F{F::DidInitiateSession{{config, info}}},
       with(initiating,
            [&](SessionModel& m) {
              m.state = State::initiated();
              m.sessionID = "S-42";
              m.sessionPin = "123456789";
              m.sessionConfig = config;
              m.connectionInfo = info;
              m.fileDeletionPolicy = false;
            }),
       {E{E::UpdateThemeBranding{config}}, E{E::LoadStatusMessages{}}}},
      {"discovery failed",
       initiating,
       F{F::DidFailToInitiateSession{SessionModel::SessionInitiationFailureReason::organizationNotAllowed()}},
       with(initiating,
            [](SessionModel& m) {
              m.state = State::failedToInitiate(
                  SessionModel::SessionInitiationFailureReason::organizationNotAllowed());
            }),
       {E{E::PostSessionStartFailure{"organizationNotAllowed"}}}},
      {"discovery failed on the network",
       initiating,
       F{F::DidFailToInitiateSession{
           SessionModel::SessionInitiationFailureReason::networkError("timed out", 503)}},
       with(initiating,
            [](SessionModel& m) {
              m.state = State::failedToInitiate(
                  SessionModel::SessionInitiationFailureReason::networkError("timed out", 503));
            }),
       {E{E::PostSessionStartFailure{"networkError(reason: \"timed out\", httpcode: 503)"}}}},
      {"session id",
       initiating,
       F{F::DidUpdateSessionID{"S-43"}},
       with(initiating, [](SessionModel& m) { m.sessionID = "S-43"; }),
       {}},
      {"join failed",
       initiating,
       F{F::DidFailToJoinMeeting{"Session is full"}},
       with(initiating, [](SessionModel& m) { m.state = State::failedToJoinMeeting("Session is full"); }),
       {E{E::PostSessionStartFailure{"Session is full"}}}},
      {"support data",
       inState(State::joiningMeeting()),
       F{F::DidDownloadSupportServerData{data}},
       with(inState(State::joinedMeeting()), [&](SessionModel& m) { m.sessionData = data; }),
       {E{E::StartStreaming{}}}},
      {"stream active",
       inState(State::joinedMeeting()),
       F{F::DidStartSession{}},
       inState(State::started()),
       {E{E::PostSessionStart{}}}},
      {"late start after the end still applies",
       inState(State::disconnected()),
       F{F::DidStartSession{}},
       inState(State::started()),
       {E{E::PostSessionStart{}}}},
      {"paused", inState(State::pausing()), F{F::DidPauseSession{}}, inState(State::paused()), {}},
      {"resumed", inState(State::resuming()), F{F::DidResumeSession{}}, inState(State::started()), {}},
      {"stream stopped",
       inState(State::stopping()),
       F{F::DidStopStreaming{}},
       inState(State::streamingStopped()),
       {E{E::EndSession{}}}},
      {"ended keeps everything but the state and the permission lists",
       started,
       F{F::DidEndSession{}},
       with(started,
            [](SessionModel& m) {
              m.state = State::disconnected();
              m.pendingPermissionRequests.clear();
              m.approvedPermissionRequests.clear();
            }),
       {}},
      {"status line appended and saved",
       started,
       F{F::DidReceiveStatusMessage{"10:00:01.000 Remote control allowed"}},
       with(started,
            [](SessionModel& m) { m.statusMessages.push_back("10:00:01.000 Remote control allowed"); }),
       {E{E::SaveStatusMessages{}}}},
      {"curtain allowed is ignored", started, F{F::DidAllowPrivacyCurtain{}}, std::nullopt, {}},
      {"curtain denied is ignored", started, F{F::DidDenyPrivacyCurtain{}}, std::nullopt, {}},
  });
}

TEST(SessionReducerTest, FeedbackEventsOfPermissionsAndViewers) {
  const PermissionRequest rcOther = request(PermissionPrivilege::remotecontrol, "conn-2", "Sam");
  const SessionModel pending = with(inState(State::started()), [&](SessionModel& m) {
    m.pendingPermissionRequests = {curtain, rcOther};
  });
  const SessionModel approvedOnly =
      with(inState(State::started()), [&](SessionModel& m) { m.approvedPermissionRequests = {rc}; });
  const Viewer alex{"Alex", "v-1", 0.1, std::nullopt};
  const Viewer sam{"Sam", "v-2", 0.3, "sig"};
  const SessionModel watched = with(inState(State::started()), [&](SessionModel& m) {
    m.configuration.attendeeList = {{"v-1", alex}};
    m.configuration.archivedAttendeeList = {{"v-1", alex}, {"v-0", Viewer{"Kim", "v-0", 0, std::nullopt}}};
  });

  expectRows({
      {"approved: moved to the approved list",
       pending,
       F{F::DidApprovePermissionRequest{rcOther}},
       with(pending,
            [&](SessionModel& m) {
              m.pendingPermissionRequests = {curtain};
              m.approvedPermissionRequests = {rcOther};
            }),
       {E{E::StartFeatureIfPermissionApproved{rcOther}}}},
      {"approved again: held once, the feature checked again",
       with(pending, [&](SessionModel& m) { m.approvedPermissionRequests = {rcOther}; }),
       F{F::DidApprovePermissionRequest{rcOther}},
       std::nullopt,
       {E{E::StartFeatureIfPermissionApproved{rcOther}}}},
      {"rejected remote control: no effect",
       pending,
       F{F::DidRejectPermissionRequest{rcOther}},
       with(pending, [&](SessionModel& m) { m.pendingPermissionRequests = {curtain}; }),
       {}},
      {"rejected curtain resumes remote control",
       pending,
       F{F::DidRejectPermissionRequest{curtain}},
       with(pending, [&](SessionModel& m) { m.pendingPermissionRequests = {rcOther}; }),
       {E{E::ResumeRemoteControl{}}}},
      {"removed pending curtain resumes remote control",
       pending,
       F{F::DidRemovePermissionRequest{"conn-1", PermissionPrivilege::privacycurtain}},
       with(pending, [&](SessionModel& m) { m.pendingPermissionRequests = {rcOther}; }),
       {E{E::ResumeRemoteControl{}}}},
      {"removal decided by the pending request, not the event's privilege",
       pending,
       F{F::DidRemovePermissionRequest{"conn-1", std::nullopt}},
       with(pending, [&](SessionModel& m) { m.pendingPermissionRequests = {rcOther}; }),
       {E{E::ResumeRemoteControl{}}}},
      {"removed pending remote control: no effect",
       pending,
       F{F::DidRemovePermissionRequest{"conn-2", std::nullopt}},
       with(pending, [&](SessionModel& m) { m.pendingPermissionRequests = {curtain}; }),
       {}},
      {"removal for another privilege keeps the approved request",
       approvedOnly,
       F{F::DidRemovePermissionRequest{"conn-1", PermissionPrivilege::privacycurtain}},
       with(approvedOnly, [](SessionModel&) {}),
       {}},
      {"removal of an approved-only request without privilege",
       approvedOnly,
       F{F::DidRemovePermissionRequest{"conn-1", std::nullopt}},
       with(approvedOnly, [](SessionModel& m) { m.approvedPermissionRequests.clear(); }),
       {}},
      {"handling failed: dropped from pending, nothing else",
       pending,
       F{F::DidFailHandlingPermissionRequest{curtain}},
       with(pending, [&](SessionModel& m) { m.pendingPermissionRequests = {rcOther}; }),
       {}},
      {"viewer added",
       watched,
       F{F::DidRequestAddViewer{sam}},
       with(watched,
            [&](SessionModel& m) {
              m.configuration.attendeeList["v-2"] = sam;
              m.configuration.archivedAttendeeList["v-2"] = sam;
            }),
       {E{E::FetchPermissionsWhenViewerJoined{"v-2"}}, E{E::StartRemoteControlIfAgentJoined{"v-2"}},
        E{E::StartLaserPointerIfAgentJoined{"v-2"}}, status(BrieflogEvent::agentJoins("Sam"))}},
      {"viewer removed, named before the removal",
       watched,
       F{F::DidRequestRemoveViewer{"v-1"}},
       with(watched, [](SessionModel& m) { m.configuration.attendeeList.clear(); }),
       {E{E::StopRemoteControlIfAgentLeft{"v-1"}}, E{E::StopLaserPointerIfAgentLeft{"v-1"}},
        status(BrieflogEvent::agentLeaves("Alex"))}},
      {"departed viewer removed again, named from the archive",
       watched,
       F{F::DidRequestRemoveViewer{"v-0"}},
       watched,
       {E{E::StopRemoteControlIfAgentLeft{"v-0"}}, E{E::StopLaserPointerIfAgentLeft{"v-0"}},
        status(BrieflogEvent::agentLeaves("Kim"))}},
      {"unknown viewer removed is the localised Agent",
       watched,
       F{F::DidRequestRemoveViewer{"v-9"}},
       watched,
       {E{E::StopRemoteControlIfAgentLeft{"v-9"}}, E{E::StopLaserPointerIfAgentLeft{"v-9"}},
        status(BrieflogEvent::agentLeaves(watched.agentName("v-9")))}},
      {"viewer list replaces the present viewers",
       watched,
       F{F::DidRequestUpdateViewers{{sam}}},
       with(watched,
            [&](SessionModel& m) {
              m.configuration.attendeeList = {{"v-2", sam}};
              m.configuration.archivedAttendeeList["v-2"] = sam;
            }),
       {E{E::CheckFeaturesIfViewersUpdated{{sam}}}}},
  });
}

TEST(SessionReducerTest, UnknownViewerIsNamedAgent) {
  // The fallback name comes from the translation table, whose English text is "Agent".
  EXPECT_EQ(SessionModel{}.agentName("nobody"), "Agent");
}

}  // namespace
}  // namespace orvanta
