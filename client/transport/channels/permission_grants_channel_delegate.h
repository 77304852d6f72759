#pragma once

#include <string>

#include "client/framework/models/permission_request.h"

namespace orvanta {

// The session loop as the "permission_grants" channel feeds it. Called on the socket queue; each call returns
// once the session loop's thread has taken the event.
class PermissionGrantsChannelDelegate {
 public:
  virtual ~PermissionGrantsChannelDelegate() = default;

  // A grant arrived (the session loop's `didApprovePermissionRequest` feedback).
  virtual void didApprovePermissionRequest(PermissionRequest request) = 0;
  // A grant was taken back (the session loop's `approvedRequestRemoved`).
  virtual void approvedRequestRemoved(std::string identifier) = 0;
};

}  // namespace orvanta
