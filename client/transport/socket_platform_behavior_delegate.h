#pragma once

#include <string>

#include "client/transport/socket_disconnect_reason.h"
#include "platform/socketio/socket_io_packet.h"

namespace orvanta {

// What the platform behaviours call back: the socket service's side of the join.
class SocketPlatformBehaviorDelegate {
 public:
  virtual ~SocketPlatformBehaviorDelegate() = default;

  virtual void handleJoined(const platform::socketio::Json& answer) = 0;
  virtual void failConnection(SocketDisconnectReason reason) = 0;
  // Ends the session with a message to the user.
  virtual void forceEndSession(const std::string& message) = 0;
  virtual void beginLiveKnockWait() = 0;
  virtual void liveEntryGranted() = 0;
  virtual void liveEntryDenied() = 0;
  // Whether a Live join waits for the host to admit the client.
  virtual bool waitingForLiveKnockPermission() const = 0;
};

}  // namespace orvanta
