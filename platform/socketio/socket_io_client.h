#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/net/http_types.h"
#include "platform/socketio/socket_io_packet.h"

namespace platform::socketio {

// Status of the client, with the raw values of the wire-independent client API.
enum class SocketIoStatus : int { notConnected = 0, disconnected = 1, connecting = 2, connected = 3 };
std::string_view socketIoStatusName(SocketIoStatus status);

// Runs a handler later, in order with the others: the caller's serial queue ("Socket Handler Queue").
using SocketIoExecutor = std::function<void(std::function<void()> work)>;
using SocketIoHandlerId = uint64_t;

// Answers a received event that asked for an acknowledgement. Copyable; safe from any thread; only the first
// call sends anything.
class SocketAckEmitter final {
 public:
  SocketAckEmitter() = default;
  SocketAckEmitter(std::function<void(Json items)> send, bool expected);

  // Whether the sender asked for an acknowledgement at all.
  bool expected() const { return expected_; }
  // Sends the acknowledgement with these items (a JSON array; any other value is sent as the single item).
  void operator()(Json items = Json::array()) const;

 private:
  std::shared_ptr<std::function<void(Json)>> send_;
  std::shared_ptr<std::atomic<bool>> sent_;
  bool expected_ = false;
};

// Items are always a JSON array: the event's arguments, binary ones as `Json::binary`.
using SocketEventHandler = std::function<void(const Json& items, const SocketAckEmitter& ack)>;
using SocketAnyEventHandler = std::function<void(const std::string& event, const Json& items)>;
using SocketAckCallback = std::function<void(const Json& items)>;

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

  // Proxy, proxy authentication and TLS hooks, for both transports.
  net::ConnectionOptions connection;

  // Where every handler and acknowledgement runs. Empty: a serial queue of the client's own.
  SocketIoExecutor handleQueue;
  // Optional: the client's own log lines (they also go to platform::log under "SocketIO").
  std::function<void(LogLevel level, const std::string& text)> log;
};

class SocketIoCore;

// A Socket.IO v5 client for one namespace over its own Engine.IO v4 connection (a new engine per client). The
// connection lives on the network thread; every public operation is safe from any thread and returns at once.
//
// Client events, delivered through `on` like server events: "connect" [nsp, {sid}], "disconnect" [reason],
// "error" [text], "reconnect" [reason] (once at the start of an outage), "reconnectAttempt" [attempts left,
// -1 for no limit], "statusChange" [raw status, status name].
class SocketIoClient final {
 public:
  static std::shared_ptr<SocketIoClient> create(SocketIoOptions options);
  // Ends the connection without further events.
  ~SocketIoClient();

  SocketIoClient(const SocketIoClient&) = delete;
  SocketIoClient& operator=(const SocketIoClient&) = delete;

  // Connects; `auth` is the CONNECT payload of the namespace. Nothing happens while connecting or connected.
  void connect(std::optional<Json> auth = std::nullopt);
  // Leaves the namespace, closes the engine and stops reconnecting.
  void disconnect();
  // Drops the engine and reconnects as after a lost connection, keeping handlers and pending
  // acknowledgements.
  void reconnect();

  SocketIoHandlerId on(std::string event, SocketEventHandler handler);
  SocketIoHandlerId onAny(SocketAnyEventHandler handler);
  void off(SocketIoHandlerId id);
  void removeAllHandlers();

  // Sends an event. Not connected: nothing is sent or buffered; the "error" event says "Tried emitting when
  // not connected".
  void emit(std::string event, Json items = Json::array());
  // Sends an event that asks for an acknowledgement. The callback gets the answer's items, or the single item
  // "NO ACK" when none came within `timeout` (zero: wait without limit), also when nothing could be sent.
  void emitWithAck(std::string event,
                   Json items,
                   std::chrono::duration<double> timeout,
                   SocketAckCallback callback);

  SocketIoStatus status() const;
  // The namespace session id once connected, else empty.
  std::string sid() const;
  // "polling" or "websocket" while connected, else empty.
  std::string transport() const;

 private:
  explicit SocketIoClient(std::shared_ptr<SocketIoCore> core);
  std::shared_ptr<SocketIoCore> core_;
};

}  // namespace platform::socketio
