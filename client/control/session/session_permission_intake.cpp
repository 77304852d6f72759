#include "client/control/session/session_permission_intake.h"

namespace orvanta {

namespace {

bool grantedAtOnce(const SessionModel& model, const PermissionRequest& request) {
  if (model.permissionsApprovalType == SessionModel::PermissionRequestApprovalType::autoApprove)
    return true;
  if (!model.sessionConfig || !model.sessionConfig->settings.startWithRC)
    return false;
  switch (request.privilege) {
    case PermissionPrivilege::remotecontrol:
    case PermissionPrivilege::laserpointer:
      return true;
    case PermissionPrivilege::privacycurtain:
      return false;
  }
  return false;
}

}  // namespace

SessionEvent permissionIntakeEvent(const SessionModel& model, const PermissionRequest& request) {
  if (grantedAtOnce(model, request))
    return SessionUserEvent{SessionUserEvent::ApprovePermissionRequest{request, true}};
  return SessionExternalEvent{SessionExternalEvent::ShowPermissionRequest{request}};
}

}  // namespace orvanta
