#include "client/framework/models/grant_consent.h"

#include <algorithm>

namespace orvanta {

namespace {

bool approved(const StoredConsent& consent,
              PermissionPrivilege privilege,
              const std::optional<std::string>& identity) {
  if (!identity)
    return false;
  const auto record = approvalRecord(privilege, *identity);
  return std::find(consent.approvals.begin(), consent.approvals.end(), record) != consent.approvals.end();
}

bool automatic(const SessionModel& model) {
  return model.permissionsApprovalType == SessionModel::PermissionRequestApprovalType::autoApprove;
}

}  // namespace

std::optional<std::string> technicianIdentity(const std::string& connectionId) {
  if (connectionId.empty())
    return std::nullopt;
  return "connection:" + connectionId;
}

std::string approvalRecord(PermissionPrivilege privilege, const std::string& identity) {
  return std::string(rawValue(privilege)) + " " + identity;
}

bool grantCoveredByConsent(const SessionModel& model,
                           const PermissionRequest& grant,
                           const StoredConsent& consent) {
  if (automatic(model))
    return true;
  const bool startsWithRemoteControl = model.sessionConfig && model.sessionConfig->settings.startWithRC;
  const auto identity = technicianIdentity(grant.id);
  switch (grant.privilege) {
    case PermissionPrivilege::remotecontrol:
      return startsWithRemoteControl || consent.alwaysAllowed.contains(PermissionPrivilege::remotecontrol) ||
             approved(consent, PermissionPrivilege::remotecontrol, identity);
    case PermissionPrivilege::laserpointer:
      return startsWithRemoteControl || consent.alwaysAllowed.contains(PermissionPrivilege::laserpointer) ||
             consent.alwaysAllowed.contains(PermissionPrivilege::remotecontrol) ||
             approved(consent, PermissionPrivilege::laserpointer, identity) ||
             approved(consent, PermissionPrivilege::remotecontrol, identity);
    case PermissionPrivilege::privacycurtain:
      return consent.alwaysAllowed.contains(PermissionPrivilege::privacycurtain) ||
             approved(consent, PermissionPrivilege::privacycurtain, identity);
  }
  return false;
}

bool curtainCoveredByConsent(const SessionModel& model, const StoredConsent& consent) {
  if (automatic(model) || consent.alwaysAllowed.contains(PermissionPrivilege::privacycurtain))
    return true;
  const std::string prefix = std::string(rawValue(PermissionPrivilege::privacycurtain)) + " ";
  const bool recorded = std::any_of(consent.approvals.begin(), consent.approvals.end(),
                                    [&](const std::string& record) { return record.starts_with(prefix); });
  const bool approvedNow = std::any_of(
      model.approvedPermissionRequests.begin(), model.approvedPermissionRequests.end(),
      [](const PermissionRequest& r) { return r.privilege == PermissionPrivilege::privacycurtain; });
  return recorded || approvedNow;
}

}  // namespace orvanta
