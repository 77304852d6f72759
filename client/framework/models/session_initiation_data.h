#pragma once

#include "client/framework/models/session_connection_info.h"
#include "client/framework/models/support_config.h"

namespace orvanta {

// What session discovery found for a code.
struct SessionInitiationData {
  SupportConfig config;
  SessionConnectionInfo connectionInfo;

  bool operator==(const SessionInitiationData&) const = default;
};

}  // namespace orvanta
