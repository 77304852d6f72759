#pragma once

#include "client/transport/socket_disconnect_reason.h"
#include "platform/socketio/socket_io_connection.h"

namespace orvanta {

// What the socket service tells the transport loop. Called on the "Socket Handler Queue" (the stalled reset
// and the entrance limit: on the main queue); the loop posts to its own thread itself.
class SocketServiceDelegate {
 public:
  virtual ~SocketServiceDelegate() = default;

  // `retry`: the user is offered to retry (only the first reconnect attempt of an outage).
  virtual void socketConnectionFailed(SocketDisconnectReason reason, bool retry) = 0;
  virtual void socketDisconnected(SocketDisconnectReason reason) = 0;
  virtual void socketTerminationStarted() = 0;
  virtual void socketTerminated() = 0;
  // Every status other than connected, and connected once the join was accepted. Returns once the loop's
  // thread has taken the event.
  virtual void socketStateChanged(platform::socketio::SocketIoStatus status) = 0;
};

}  // namespace orvanta
