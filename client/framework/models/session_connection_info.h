#pragma once

#include <string>

#include "client/framework/models/session_platform.h"

namespace orvanta {

// Where and as whom the client joins a discovered session.
struct SessionConnectionInfo {
  // The Socket.IO server address.
  std::string endpoint;
  SessionPlatform platform = SessionPlatform::remoteSupport;
  std::string hostAuthToken;
  std::string deviceId;

  bool operator==(const SessionConnectionInfo&) const = default;

  // Field by field; the host token is masked.
  std::string description() const;
};

}  // namespace orvanta
