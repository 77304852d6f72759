#include "client/control/session/session_reducer.h"

#include <algorithm>

#include <utility>
#include <variant>

#include "base/overloaded.h"

namespace orvanta {

namespace {

using Kind = BrieflogEvent::Kind;
using State = SessionModel::SessionState;
using U = SessionUserEvent;
using X = SessionExternalEvent;
using F = SessionEffectsFeedbackEvent;
using E = SessionEffect;

SessionModel withState(SessionModel model, State state) {
  model.state = std::move(state);
  return model;
}

SessionEffect reportStatus(BrieflogEvent event) {
  return SessionEffect{E::ReportStatus{std::move(event)}};
}

}  // namespace

BrieflogEvent permissionShownStatus(const PermissionRequest& request) {
  switch (request.privilege) {
    case PermissionPrivilege::remotecontrol:
      return BrieflogEvent::rcRequested(request.name);
    case PermissionPrivilege::laserpointer:
      return BrieflogEvent::annotationRequest(request.name);
    case PermissionPrivilege::privacycurtain:
      return BrieflogEvent::curtainRequested(request.name);
  }
  return BrieflogEvent::rcRequested(request.name);
}

BrieflogEvent permissionApprovedStatus(PermissionPrivilege privilege, bool alwaysAllow) {
  switch (privilege) {
    case PermissionPrivilege::remotecontrol:
      return BrieflogEvent(alwaysAllow ? Kind::rcAllowedPersistently : Kind::rcAllowed);
    case PermissionPrivilege::laserpointer:
      return BrieflogEvent(alwaysAllow ? Kind::annotationAllowedPersistently : Kind::annotationAllowed);
    case PermissionPrivilege::privacycurtain:
      // The curtain has no persistent form of the line.
      return BrieflogEvent(Kind::curtainAllowed);
  }
  return BrieflogEvent(Kind::rcAllowed);
}

BrieflogEvent permissionRejectedStatus(PermissionPrivilege privilege) {
  switch (privilege) {
    case PermissionPrivilege::remotecontrol:
      return BrieflogEvent(Kind::rcRejected);
    case PermissionPrivilege::laserpointer:
      return BrieflogEvent(Kind::annotationRejected);
    case PermissionPrivilege::privacycurtain:
      return BrieflogEvent(Kind::curtainRejected);
  }
  return BrieflogEvent(Kind::rcRejected);
}

SessionUpdate reduceSessionUserEvent(const SessionModel& model, const SessionUserEvent& event) {
  return std::visit(
      Overloaded{
          [&](const U::ApprovePermissionRequest& e) {
            return SessionUpdate::effectsOnly(
                {E{E::ApprovePermissionRequest{e.request}},
                 reportStatus(permissionApprovedStatus(e.request.privilege, e.alwaysAllow))});
          },
          [&](const U::RejectPermissionRequest& e) {
            return SessionUpdate::effectsOnly({E{E::RejectPermissionRequest{e.request}},
                                               reportStatus(permissionRejectedStatus(e.request.privilege))});
          },
          [&](const U::UpdateFileDeletePolicy& e) {
            SessionModel next = model;
            next.fileDeletionPolicy = e.value;
            return SessionUpdate::next(std::move(next));
          },
          [&](const U::UpdateRecordingStorageChoice& e) {
            SessionModel next = model;
            next.recordingClosing.storageChoice = e.choice;
            return SessionUpdate::next(std::move(next));
          },
          [&](const U::UpdateDownloadRecordingCopy& e) {
            SessionModel next = model;
            next.recordingClosing.downloadCopy = e.value;
            return SessionUpdate::next(std::move(next));
          },
          [&](const U::EndSession&) {
            return SessionUpdate::next(withState(model, State::stopping()), {E{E::EndMeeting{}}});
          },
          [&](const U::PauseSession&) {
            return SessionUpdate::next(withState(model, State::pausing()), {E{E::PauseSession{}}});
          },
          [&](const U::ResumeSession&) {
            return SessionUpdate::next(withState(model, State::resuming()), {E{E::ResumeSession{}}});
          },
          [&](const U::StopRemoteControl&) {
            return SessionUpdate::effectsOnly({E{E::RevokePermissionsAndStopRemoteControl{}},
                                               reportStatus(BrieflogEvent(Kind::rcDisabledByUser))});
          },
          [&](const U::StopLaserPointer&) {
            return SessionUpdate::effectsOnly({E{E::RevokePermissionsAndStopLaserPointer{}},
                                               reportStatus(BrieflogEvent(Kind::annotationDisabledByUser))});
          },
      },
      event.value);
}

SessionUpdate reduceSessionExternalEvent(const SessionModel& model, const SessionExternalEvent& event) {
  return std::visit(
      Overloaded{
          [&](const X::InitiateSession& e) {
            // The code travels in the effect only; the model learns it from discovery.
            return SessionUpdate::next(withState(model, State::initiating()), {E{E::InitateMeeting{e.code}}});
          },
          [&](const X::StartSession& e) {
            SessionModel next = model;
            next.sessionPin = e.code;
            next.state = State::joiningMeeting();
            return SessionUpdate::next(next.startingSession(e.optOutRecording),
                                       {E{E::StartMeeting{e.code}}, E{E::DisableScreenSleep{}}});
          },
          [&](const X::ShowPermissionRequest& e) {
            // A technician can repeat a request without end: one already waiting for the user is not asked
            // again.
            const bool waiting =
                std::any_of(model.pendingPermissionRequests.begin(), model.pendingPermissionRequests.end(),
                            [&](const PermissionRequest& r) {
                              return r.id == e.request.id && r.privilege == e.request.privilege;
                            });
            if (waiting)
              return SessionUpdate::noChange();
            return SessionUpdate::next(model.addingPendingPermissionRequest(e.request),
                                       {reportStatus(permissionShownStatus(e.request)),
                                        E{E::NotifyUserWithPermissionRequest{e.request}}});
          },
          [&](const X::PermissionRequestRemoved& e) {
            return SessionUpdate::effectsOnly({E{E::RemovePermissionRequest{e.id, e.privilege}}});
          },
          [&](const X::ApprovedRequestRemoved& e) {
            return SessionUpdate::effectsOnly({E{E::CancelApprovedPermissionRequest{e.id, std::nullopt}}});
          },
          [&](const X::SetMainWindowViewMode& e) {
            SessionModel next = model;
            next.windowViewMode = e.windowViewMode;
            return SessionUpdate::next(std::move(next));
          },
          [&](const X::ReportStatus& e) { return SessionUpdate::effectsOnly({reportStatus(e.event)}); },
          [&](const X::EndSession&) {
            switch (model.state.kind()) {
              case State::Kind::stopping:
              case State::Kind::streamingStopped:
              case State::Kind::disconnected:
                return SessionUpdate::noChange();
              case State::Kind::failedToInitiate:
              case State::Kind::failedToJoinMeeting:
              case State::Kind::notStarted:
              case State::Kind::initiating:
              case State::Kind::initiated:
              case State::Kind::joiningMeeting:
              case State::Kind::joinedMeeting:
              case State::Kind::pausing:
              case State::Kind::resuming:
              case State::Kind::started:
              case State::Kind::paused:
              case State::Kind::leaving:
                break;
            }
            return SessionUpdate::next(withState(model, State::stopping()),
                                       {E{E::EndMeeting{}}, E{E::EnableScreenSleep{}}});
          },
          [&](const X::ShowRetrySession&) { return SessionUpdate::effectsOnly({E{E::ShowRetrySession{}}}); },
          [&](const X::DismissRetrySession&) {
            return SessionUpdate::effectsOnly({E{E::DismissRetrySession{}}});
          },
          [&](const X::LeaveSession&) {
            return SessionUpdate::next(withState(model, State::stopping()), {E{E::LeaveMeeting{}}});
          },
          [&](const X::PauseSession&) {
            return SessionUpdate::next(withState(model, State::pausing()),
                                       {E{E::PauseSession{}}, E{E::PauseRemoteControl{}}});
          },
          [&](const X::Reset&) { return SessionUpdate::next(SessionModel{}, {E{E::Reset{}}}); },
          [&](const X::BypassPermissionsRequests&) {
            SessionModel next = model;
            next.permissionsApprovalType = SessionModel::PermissionRequestApprovalType::autoApprove;
            return SessionUpdate::next(std::move(next));
          },
          [&](const X::ApplyRecordingStorageChoice&) {
            return SessionUpdate::effectsOnly({E{E::ApplyRecordingStorageChoice{}}});
          },
      },
      event.value);
}

SessionUpdate reduceSessionFeedbackEvent(const SessionModel& model,
                                         const SessionEffectsFeedbackEvent& event) {
  return std::visit(
      Overloaded{
          [&](const F::DidInitiateSession& e) {
            return SessionUpdate::next(
                withState(model, State::initiated()).applyingInitiationData(e.initiationData),
                {E{E::UpdateThemeBranding{e.initiationData.config}}, E{E::LoadStatusMessages{}}});
          },
          [&](const F::DidFailToInitiateSession& e) {
            return SessionUpdate::next(withState(model, State::failedToInitiate(e.reason)),
                                       {E{E::PostSessionStartFailure{e.reason.description()}}});
          },
          [&](const F::DidUpdateSessionID& e) {
            SessionModel next = model;
            next.sessionID = e.id;
            return SessionUpdate::next(std::move(next));
          },
          [&](const F::DidFailToJoinMeeting& e) {
            return SessionUpdate::next(withState(model, State::failedToJoinMeeting(e.message)),
                                       {E{E::PostSessionStartFailure{e.message}}});
          },
          [&](const F::DidDownloadSupportServerData& e) {
            SessionModel next = model;
            next.sessionData = e.data;
            next.state = State::joinedMeeting();
            return SessionUpdate::next(std::move(next), {E{E::StartStreaming{}}});
          },
          [&](const F::DidApprovePermissionRequest& e) {
            // A grant published again changes nothing but may start its feature again.
            const bool held =
                std::any_of(model.approvedPermissionRequests.begin(), model.approvedPermissionRequests.end(),
                            [&](const PermissionRequest& r) {
                              return r.id == e.request.id && r.privilege == e.request.privilege;
                            });
            if (held)
              return SessionUpdate::effectsOnly({E{E::StartFeatureIfPermissionApproved{e.request}}});
            return SessionUpdate::next(model.approvingPermissionRequest(e.request),
                                       {E{E::StartFeatureIfPermissionApproved{e.request}}});
          },
          [&](const F::DidRejectPermissionRequest& e) {
            std::vector<SessionEffect> effects;
            if (e.request.privilege == PermissionPrivilege::privacycurtain)
              effects.push_back(E{E::ResumeRemoteControl{}});
            return SessionUpdate::next(model.removingPendingPermissionRequest(e.request), std::move(effects));
          },
          [&](const F::DidRemovePermissionRequest& e) {
            // Decided on the model before the removal, by the first pending request of that connection; the
            // privilege of the event plays no part in it.
            std::vector<SessionEffect> effects;
            for (const auto& pending : model.pendingPermissionRequests) {
              if (pending.id != e.id)
                continue;
              if (pending.privilege == PermissionPrivilege::privacycurtain)
                effects.push_back(E{E::ResumeRemoteControl{}});
              break;
            }
            return SessionUpdate::next(model.removingPermissionRequest(e.id, e.privilege),
                                       std::move(effects));
          },
          [&](const F::DidFailHandlingPermissionRequest& e) {
            return SessionUpdate::next(model.removingPendingPermissionRequest(e.request));
          },
          [&](const F::DidRequestAddViewer& e) {
            const std::string& id = e.viewer.id;
            return SessionUpdate::next(
                model.addingViewer(e.viewer),
                {E{E::FetchPermissionsWhenViewerJoined{id}}, E{E::StartRemoteControlIfAgentJoined{id}},
                 E{E::StartLaserPointerIfAgentJoined{id}},
                 reportStatus(BrieflogEvent::agentJoins(e.viewer.name))});
          },
          [&](const F::DidRequestRemoveViewer& e) {
            // Named from the model before the removal (a departed viewer is still in the archive).
            return SessionUpdate::next(
                model.removingViewer(e.id),
                {E{E::StopRemoteControlIfAgentLeft{e.id}}, E{E::StopLaserPointerIfAgentLeft{e.id}},
                 reportStatus(BrieflogEvent::agentLeaves(model.agentName(e.id)))});
          },
          [&](const F::DidRequestUpdateViewers& e) {
            return SessionUpdate::next(model.updatingViewers(e.viewers),
                                       {E{E::CheckFeaturesIfViewersUpdated{e.viewers}}});
          },
          [&](const F::DidReceiveStatusMessage& e) {
            return SessionUpdate::next(model.addingStatusMessage(e.text), {E{E::SaveStatusMessages{}}});
          },
          [&](const F::DidStartSession&) {
            return SessionUpdate::next(withState(model, State::started()), {E{E::PostSessionStart{}}});
          },
          [&](const F::DidAllowPrivacyCurtain&) { return SessionUpdate::noChange(); },
          [&](const F::DidDenyPrivacyCurtain&) { return SessionUpdate::noChange(); },
          [&](const F::DidPauseSession&) { return SessionUpdate::next(withState(model, State::paused())); },
          [&](const F::DidResumeSession&) { return SessionUpdate::next(withState(model, State::started())); },
          [&](const F::DidEndSession&) {
            SessionModel next = withState(model, State::disconnected());
            next.pendingPermissionRequests.clear();
            next.approvedPermissionRequests.clear();
            return SessionUpdate::next(std::move(next));
          },
          [&](const F::DidStopStreaming&) {
            return SessionUpdate::next(withState(model, State::streamingStopped()), {E{E::EndSession{}}});
          },
      },
      event.value);
}

SessionUpdate reduceSession(const SessionModel& model, const SessionEvent& event) {
  return std::visit(
      Overloaded{
          [&](const SessionUserEvent& e) { return reduceSessionUserEvent(model, e); },
          [&](const SessionEffectsFeedbackEvent& e) { return reduceSessionFeedbackEvent(model, e); },
          [&](const SessionExternalEvent& e) { return reduceSessionExternalEvent(model, e); },
      },
      event.value);
}

}  // namespace orvanta
