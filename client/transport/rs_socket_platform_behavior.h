#pragma once

#include <optional>
#include <string>

#include "client/transport/socket_platform_behavior.h"

namespace orvanta {

// The Remote Support join: one payload item; 4043/4044 end the session with a message, "success" 1 joins.
class RSSocketPlatformBehavior final : public SocketPlatformBehavior {
 public:
  std::string_view name() const override { return "Remote Support (RS)"; }
  void emitChildConnect(platform::socketio::SocketIoConnection& socket,
                        const platform::socketio::Json& payload,
                        double timeout,
                        platform::socketio::SocketAckCallback completion) const override;
  void handleChildConnectResponse(const platform::socketio::Json& answer,
                                  const SocketConnectionParams& params,
                                  bool resetOnTimeout,
                                  SocketPlatformBehaviorDelegate& delegate) const override;
  void registerPlatformHandlers(platform::socketio::SocketIoConnection&,
                                std::weak_ptr<SocketPlatformBehaviorDelegate>) const override {}

  // {"host_auth_token", "host", "meeting_start_time", "reconnect_token", "override_token"?,
  // "deviceCertificates"?} in this order.
  static platform::socketio::Json joinPayload(const SocketAuthPayload::RemoteSupport& auth,
                                              const std::optional<std::string>& reconnectToken,
                                              const std::optional<std::string>& overrideToken);
};

}  // namespace orvanta
