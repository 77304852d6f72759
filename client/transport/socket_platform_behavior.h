#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/transport/socket_connection_params.h"
#include "client/transport/socket_disconnect_reason.h"
#include "platform/socketio/socket_io_connection.h"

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
