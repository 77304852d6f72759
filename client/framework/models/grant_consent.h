#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/framework/models/permission_request.h"
#include "client/framework/models/session_model.h"

// Whether a privilege the service says is granted was approved by this session's user. The service only relays
// grants; one that errs, or a technician who writes to the grants channel, must not get the user's screen or
// input without the user's consent. The user's approvals are kept per technician and privilege in session
// storage, so that they outlive the relaunch after a reboot.
//
// A technician is known by the one thing the service vouches for: the connection it stamps on the technician's
// requests and grants. The name and the signature of a viewer record are the technician's own word, which
// another technician can repeat, so neither names an approval. A technician who reconnects under a new
// connection is asked again.
namespace orvanta {

// Who a technician is: "connection:<id>" for the connection the service stamped on its request or grant;
// nothing without one, and then no approval is stored or found.
std::optional<std::string> technicianIdentity(const std::string& connectionId);

// The session-storage record of one approval: "<privilege raw value> <identity>".
std::string approvalRecord(PermissionPrivilege privilege, const std::string& identity);

// What session storage holds of the user's consent.
struct StoredConsent {
  std::vector<std::string> approvals;           // approval records
  std::set<PermissionPrivilege> alwaysAllowed;  // privileges whose always-allow answer is stored true
};

// Whether the grant is covered: the session approves every request by itself (an unattended session), its
// configuration starts with remote control (remote control and the laser pointer), the user ticked
// always-allow for the privilege, or the user approved that privilege for that technician. Remote control
// covers the laser pointer, as it does when the user is asked.
bool grantCoveredByConsent(const SessionModel& model,
                           const PermissionRequest& grant,
                           const StoredConsent& consent);

// Whether the privacy curtain may be shown: the session approves by itself, the user ticked always-allow for
// it, or approved a curtain request in this session.
bool curtainCoveredByConsent(const SessionModel& model, const StoredConsent& consent);

}  // namespace orvanta
