#pragma once

#include "client/control/session/session_reducer.h"
#include "client/framework/models/permission_request.h"
#include "client/framework/models/session_model.h"

namespace orvanta {

// What a technician's permission request becomes in the session loop, read from the current model: granted
// at once (the user event `approvePermissionRequest`, always allowed) when the session approves everything
// automatically, or when its configuration starts with remote control and the request is for remote control
// or the laser pointer; otherwise shown to the user (the external event `showPermissionRequest`). The privacy
// curtain is never granted by the start-with-remote-control setting.
SessionEvent permissionIntakeEvent(const SessionModel& model, const PermissionRequest& request);

}  // namespace orvanta
