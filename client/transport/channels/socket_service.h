#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/framework/services/service_base.h"
#include "client/transport/channels/custom_data.h"
#include "client/transport/channels/server_event.h"
#include "platform/socketio/socket_io_connection.h"

namespace orvanta {

class SocketEventDelegate;
class SocketServiceDelegate;

// Receives the acknowledgement's items; ["NO ACK"] when none came in time (or nothing could be sent).
using SocketCompletion = std::function<void(const platform::socketio::Json& items)>;

// Rebuild a connection that keeps connecting for `seconds` while the client is not reconnecting by itself.
struct ResetStalledMode {
  std::optional<int> resetWhenConnectingIndefinitely;  // seconds; none: the rule is off

  static ResetStalledMode none() { return {}; }
  static ResetStalledMode connectingIndefinitely(int seconds) { return {seconds}; }
  bool operator==(const ResetStalledMode&) const = default;
};

// Time allowed for the join answer; with a time-out the join fails when no accepting answer comes.
struct ResetChildConnectTimeoutMode {
  std::optional<int> resetWhenTimeout;  // seconds; none: 30 s and any answer is taken

  static ResetChildConnectTimeoutMode none() { return {}; }
  static ResetChildConnectTimeoutMode timeout(int seconds) { return {seconds}; }
  bool operator==(const ResetChildConnectTimeoutMode&) const = default;
};

// The session's one Socket.IO connection: its life (start, join, reconnection, end), the emits the channels
// use and the handler registration the communication service uses. Every socket handler, acknowledgement and
// emit runs on the serial "Socket Handler Queue" of the current connection.
class SocketService : public virtual Service {
 public:
  // ---- the transport loop

  virtual void setDelegate(std::weak_ptr<SocketServiceDelegate> delegate) = 0;
  // Builds the connection parameters from the session model and connects (a new connection every time).
  virtual void start() = 0;
  // Ends the current connection: the client stops reconnecting. The client object stays until the next
  // `start` replaces it.
  virtual void disconnectSocket() = 0;
  // Drops the current connection's engine and has the client connect again as after a lost connection (the
  // session is joined again), so a new proxy is taken at once. Nothing without a connection.
  virtual void reconnectEngine() = 0;
  virtual void setResetStalledMode(ResetStalledMode mode) = 0;
  virtual void setResetChildConnectMode(ResetChildConnectTimeoutMode mode) = 0;
  // Sent with every join as "reconnect_token".
  virtual void setReconnectToken(std::optional<std::string> token) = 0;
  virtual std::optional<std::string> reconnectToken() const = 0;
  // This client's id in the session (from the join answer).
  virtual std::optional<std::string> clientId() const = 0;
  // The device's matching client certificates, sent with the Remote Support join.
  virtual void setDeviceCerts(std::optional<std::vector<std::string>> certificates) = 0;
  // "Namespace: [...]\nsid: ...\nStatus: ...\n" and the proxy line when there is one.
  virtual std::string statusDescription() const = 0;

  // ---- the channels

  // Runs `work` on the "Socket Handler Queue" of the current connection; nothing without a connection.
  virtual void performOnSocketQueue(std::function<void()> work) = 0;
  // Whether a connection (the Socket.IO manager's part of it) exists: emits are posted only then.
  virtual bool hasSocketManager() const = 0;
  // The identifier of the current connection, shown in every "[Ws]" log line; a new one at every connect.
  virtual std::string wsSessionId() const = 0;

  // The emits; each does nothing without a socket. Call them on the socket queue.
  // `timeout` 0 or less: no time limit.
  virtual void emitChildSubscribe(const std::string& channel,
                                  double timeout,
                                  SocketCompletion completion) = 0;
  // 2 s. The values are moved onto the wire, not copied: a frame of tiles is large.
  virtual void emitRequestSet(const std::string& channel, CustomData data, SocketCompletion completion) = 0;
  // 2 s.
  virtual void emitCommand(const std::string& channel,
                           const std::string& command,
                           platform::socketio::Json arguments,
                           SocketCompletion completion) = 0;
  // `timeout` when above 0, else 2 s.
  virtual void emitFetch(const std::string& channel,
                         int64_t value,
                         SocketCompletion completion,
                         double timeout) = 0;
  // [channel, list] under `event`, 2 s.
  virtual void emitRaw(const std::string& event,
                       const std::string& channel,
                       platform::socketio::Json list,
                       SocketCompletion completion) = 0;

  // ---- the communication service

  // Whether a Socket.IO client exists at this moment.
  virtual bool hasSocket() const = 0;
  // The bytes of sent emits the current connection has not written to the network yet (a server that reads
  // slowly leaves them waiting); 0 without a connection.
  virtual std::size_t unsentBytes() const { return 0; }
  // Removes every handler from the current client (the service's own ones too).
  virtual void removeAllSocketHandlers() = 0;
  // Installs the service's own handlers on the current client.
  virtual void registerHandlers() = 0;
  // Registers a handler for the event's wire name on the current client; none without a client.
  virtual std::optional<platform::socketio::SocketIoHandlerId> on(
      ServerEvent event,
      platform::socketio::SocketEventHandler handler) = 0;
  // Registers a handler that takes the event of one channel (its first argument is the channel's wire name)
  // unparsed, as the server's text; none when the current client cannot leave events unparsed (it then
  // delivers them parsed to `on`) or without a client.
  virtual std::optional<platform::socketio::SocketIoHandlerId> onUnparsed(
      ServerEvent /*event*/,
      std::string /*channel*/,
      platform::socketio::SocketUnparsedEventHandler /*handler*/) {
    return std::nullopt;
  }
  // Hands a channel event to the first channel of the event delegate whose wire name is data[0].
  virtual void routeChannelEvent(ServerEvent event,
                                 const platform::socketio::Json& data,
                                 const platform::socketio::SocketAckEmitter& ack) = 0;
  virtual void setEventDelegate(std::shared_ptr<SocketEventDelegate> delegate) = 0;
};

}  // namespace orvanta
