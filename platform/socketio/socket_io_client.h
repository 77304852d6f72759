#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log/log.h"
#include "platform/net/http_types.h"
#include "platform/socketio/socket_io_connection.h"

namespace platform::socketio {

struct SocketIoOptions {
  std::string url;  // http(s)://host[:port]; the transports derive their URLs from it
  std::string path = "/socket.io/";
  std::string nsp = "/";
  // Added to the query of every transport request (for example {"roomId", "..."}).
  std::vector<std::pair<std::string, std::string>> connectParams;
  std::vector<std::pair<std::string, std::string>> extraHeaders;
  // Skip long-polling and talk WebSocket from the first request.
  bool forceWebsockets = false;

  bool reconnects = true;
  int reconnectAttempts = -1;  // -1: no limit
  std::chrono::duration<double> reconnectWait{1.0};
  std::chrono::duration<double> reconnectWaitMax{2.0};
  double randomizationFactor = 0.0;
  std::chrono::milliseconds connectTimeout{20000};
  // The largest message taken from the server (a long-polling answer included); a larger one ends the
  // connection as a protocol failure, without reconnecting.
  std::size_t maxIncomingMessageBytes = 8u << 20;

  // Proxy, proxy authentication and TLS hooks, for both transports.
  net::ConnectionOptions connection;
  // When set, read instead of `connection` each time an engine connects (the first time and every
  // reconnection), so a proxy change reaches the next connection. Called on the network thread.
  std::function<net::ConnectionOptions()> connectionProvider;

  // Where every handler and acknowledgement runs. Empty: a serial queue of the client's own.
  SocketIoExecutor handleQueue;
  // Optional: the client's own log lines (they also go to platform::log under "SocketIO"). Called on the network
  // thread, never after the client is destroyed.
  std::function<void(LogLevel level, const std::string& text)> log;
};

class SocketIoCore;

// A Socket.IO v5 client for one namespace over its own Engine.IO v4 connection (a new engine per client). The
// connection lives on the network thread; every public operation is safe from any thread and returns at once.
// Events and callbacks are those of SocketIoConnection.
class SocketIoClient final : public SocketIoConnection {
 public:
  static std::shared_ptr<SocketIoClient> create(SocketIoOptions options);
  // Ends the connection without further events: once it returns, no handler, acknowledgement or emit
  // callback runs any more, and pending acknowledgements are dropped unanswered. A handler that is running on
  // another thread is waited for; called from a handler, the destructor does not wait for that handler.
  ~SocketIoClient() override;

  SocketIoClient(const SocketIoClient&) = delete;
  SocketIoClient& operator=(const SocketIoClient&) = delete;

  void connect(std::optional<Json> auth = std::nullopt) override;
  void disconnect() override;
  void reconnect() override;

  SocketIoHandlerId on(std::string event, SocketEventHandler handler) override;
  SocketIoHandlerId onAny(SocketAnyEventHandler handler) override;
  SocketIoHandlerId onUnparsed(std::string event, std::string first, SocketUnparsedEventHandler handler) override;
  void off(SocketIoHandlerId id) override;
  void removeAllHandlers() override;

  void emit(std::string event, Json items = Json::array(), SocketEmitCallback sent = {}) override;
  void emitWithAck(std::string event,
                   Json items,
                   std::chrono::duration<double> timeout,
                   SocketAckCallback callback) override;

  SocketIoStatus status() const override;
  std::string sid() const override;
  std::string transport() const override;
  std::size_t unsentBytes() const override;

 private:
  explicit SocketIoClient(std::shared_ptr<SocketIoCore> core);
  std::shared_ptr<SocketIoCore> core_;
};

}  // namespace platform::socketio
