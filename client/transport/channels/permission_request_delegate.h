#pragma once

#include <optional>
#include <string>

#include "client/framework/models/permission_request.h"

namespace orvanta {

// The session loop as the "permission_requests" and "privacycurtain" channels feed it. Called on the socket
// queue; each call returns once the session loop's thread has taken the event.
class PermissionRequestDelegate {
 public:
  virtual ~PermissionRequestDelegate() = default;

  // A technician asks for a privilege: the loop grants it at once (automatic approval) or asks the user and
  // keeps it as pending.
  virtual void handlePermissionRequested(PermissionRequest request) = 0;
  // A pending request was withdrawn (the session loop's `permissionRequestRemoved`); no privilege: every
  // request of that connection.
  virtual void permissionRequestRemoved(std::string connectionId,
                                        std::optional<PermissionPrivilege> privilege) = 0;
};

}  // namespace orvanta
