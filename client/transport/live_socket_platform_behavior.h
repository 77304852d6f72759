#pragma once

#include <optional>
#include <string>

#include "client/transport/socket_platform_behavior.h"

namespace orvanta {

// The Live join: the payload and {"reconnect": true}; "NO ACK" joins, 40310 waits for the host to admit the
// client, 4043/4044 fail the connection.
class LiveSocketPlatformBehavior final : public SocketPlatformBehavior {
 public:
  std::string_view name() const override { return "Live"; }
  void emitChildConnect(platform::socketio::SocketIoConnection& socket,
                        const platform::socketio::Json& payload,
                        double timeout,
                        platform::socketio::SocketAckCallback completion) const override;
  void handleChildConnectResponse(const platform::socketio::Json& answer,
                                  const SocketConnectionParams& params,
                                  bool resetOnTimeout,
                                  SocketPlatformBehaviorDelegate& delegate) const override;
  // "renegotiate" (the host admits the client) and "dropping" (the host refuses it).
  void registerPlatformHandlers(platform::socketio::SocketIoConnection& socket,
                                std::weak_ptr<SocketPlatformBehaviorDelegate> delegate) const override;

  // {"device_id", "user", "client_app", "host", "credential"?}; no "credential" when `authToken` is empty.
  static platform::socketio::Json joinPayload(const SocketAuthPayload::Live& auth,
                                              const std::string& authToken);
};

}  // namespace orvanta
