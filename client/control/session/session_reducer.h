#pragma once

#include "client/control/events/session_events.h"
#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"
#include "client/framework/models/session_model.h"

namespace orvanta {

using SessionEvent = ControllerEvent<SessionUserEvent, SessionEffectsFeedbackEvent, SessionExternalEvent>;
using SessionUpdate = UpdateResult<SessionModel, SessionEffect>;

// The session loop's three reducers: model and event in, next model and effects out, nothing else touched.
// Every event applies in every state except two: the curtain answers (`didAllowPrivacyCurtain`,
// `didDenyPrivacyCurtain`), which are always ignored, and an external `endSession` while the session is already
// stopping or over, so it ends the meeting once. A user `endSession` always ends it again.
SessionUpdate reduceSessionUserEvent(const SessionModel& model, const SessionUserEvent& event);
SessionUpdate reduceSessionExternalEvent(const SessionModel& model, const SessionExternalEvent& event);
SessionUpdate reduceSessionFeedbackEvent(const SessionModel& model, const SessionEffectsFeedbackEvent& event);

// Hands the event to the reducer of its kind.
SessionUpdate reduceSession(const SessionModel& model, const SessionEvent& event);

// The brief log lines of a permission request, by its privilege.
BrieflogEvent permissionShownStatus(const PermissionRequest& request);
BrieflogEvent permissionApprovedStatus(PermissionPrivilege privilege, bool alwaysAllow);
BrieflogEvent permissionRejectedStatus(PermissionPrivilege privilege);

}  // namespace orvanta
