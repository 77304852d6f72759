#pragma once

#include <memory>
#include <string_view>

#include "client/framework/models/session_platform.h"
#include "client/transport/socket_connection_params.h"
#include "client/transport/socket_platform_behavior_delegate.h"
#include "platform/socketio/socket_io_connection.h"

namespace orvanta {

// How the join ("child-connect") goes on one of the two session platforms: what is sent, what the answer
// means, and which extra server events the platform has. Stateless.
class SocketPlatformBehavior {
 public:
  virtual ~SocketPlatformBehavior() = default;

  virtual std::string_view name() const = 0;
  // Sends the join; `completion` gets the answer, ["NO ACK"] when none came within `timeout` seconds.
  virtual void emitChildConnect(platform::socketio::SocketIoConnection& socket,
                                const platform::socketio::Json& payload,
                                double timeout,
                                platform::socketio::SocketAckCallback completion) const = 0;
  // Decides the outcome of a join answer; `resetOnTimeout` makes a join without an accepting answer fail.
  virtual void handleChildConnectResponse(const platform::socketio::Json& answer,
                                          const SocketConnectionParams& params,
                                          bool resetOnTimeout,
                                          SocketPlatformBehaviorDelegate& delegate) const = 0;
  virtual void registerPlatformHandlers(platform::socketio::SocketIoConnection& socket,
                                        std::weak_ptr<SocketPlatformBehaviorDelegate> delegate) const = 0;

  // The behaviour of `platform`.
  static const SocketPlatformBehavior& of(SessionPlatform platform);
};

}  // namespace orvanta
