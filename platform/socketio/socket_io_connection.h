#pragma once

// The Socket.IO connection as the program uses it, in plain C++: the real client (SocketIoClient) and the
// fake of the unit tests (FakeSocketIoConnection) implement it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/socketio/socket_io_packet.h"

namespace platform::socketio {

// Status of the client, with the raw values of the wire-independent client API.
enum class SocketIoStatus : int { notConnected = 0, disconnected = 1, connecting = 2, connected = 3 };

inline std::string_view socketIoStatusName(SocketIoStatus status) {
  switch (status) {
    case SocketIoStatus::notConnected:
      return "notConnected";
    case SocketIoStatus::disconnected:
      return "disconnected";
    case SocketIoStatus::connecting:
      return "connecting";
    case SocketIoStatus::connected:
      return "connected";
  }
  return "notConnected";
}

inline constexpr std::string_view kClosedByServerError = "connection closed by server";
inline constexpr std::string_view kProtocolFailureError = "protocol failure";

// Runs a handler later, in order with the others: the caller's serial queue ("Socket Handler Queue").
using SocketIoExecutor = std::function<void(std::function<void()> work)>;
using SocketIoHandlerId = uint64_t;

// Answers a received event that asked for an acknowledgement. Copyable; safe from any thread; only the first
// call sends anything.
class SocketAckEmitter final {
 public:
  SocketAckEmitter() = default;
  SocketAckEmitter(std::function<void(Json items)> send, bool expected)
      : send_(std::make_shared<std::function<void(Json)>>(std::move(send))),
        sent_(std::make_shared<std::atomic<bool>>(false)),
        expected_(expected) {}

  // Whether the sender asked for an acknowledgement at all.
  bool expected() const { return expected_; }
  // Sends the acknowledgement with these items (a JSON array; any other value is sent as the single item).
  void operator()(Json items = Json::array()) const {
    if (!send_ || !expected_ || sent_->exchange(true))
      return;
    if (!items.is_array())
      items = Json::array({std::move(items)});
    (*send_)(std::move(items));
  }

 private:
  std::shared_ptr<std::function<void(Json)>> send_;
  std::shared_ptr<std::atomic<bool>> sent_;
  bool expected_ = false;
};

// How an emit that asked for an acknowledgement ended.
enum class SocketAckOutcome {
  answered,  // the peer answered; `items` is its answer (which may itself be "NO ACK")
  timedOut,  // no answer within the time-out, or the connection ended before one came
  notSent,   // the client was not connected: nothing went out
};

struct SocketAckResult {
  SocketAckOutcome outcome = SocketAckOutcome::answered;
  // The answer's items; without an answer the single item "NO ACK", as callers that only look at the items
  // expect.
  Json items = Json::array();

  bool answered() const { return outcome == SocketAckOutcome::answered; }

  static SocketAckResult noAnswer(SocketAckOutcome outcome) { return {outcome, Json::array({"NO ACK"})}; }
};

// Items are always a JSON array: the event's arguments, binary ones as `Json::binary`.
using SocketEventHandler = std::function<void(const Json& items, const SocketAckEmitter& ack)>;
using SocketAnyEventHandler = std::function<void(const std::string& event, const Json& items)>;
using SocketAckCallback = std::function<void(const SocketAckResult& result)>;

// An event the network thread left unparsed (see `SocketIoConnection::onUnparsed`).
struct SocketUnparsedEvent {
  std::string event;
  // The first argument, a text.
  std::string first;
  // The packet's JSON array as the server sent it: the name, then every argument. Unchecked:
  // `decodeSocketIoEventData` gives the arguments with every check a parsed event passed.
  std::string data;
};
using SocketUnparsedEventHandler =
    std::function<void(const SocketUnparsedEvent& event, const SocketAckEmitter& ack)>;
// Whether an emit was handed to the transport (false: not connected, nothing went out).
using SocketEmitCallback = std::function<void(bool sent)>;

// One Socket.IO namespace connection. Every operation is safe from any thread and returns at once; handlers
// and callbacks run on the connection's handler queue, one at a time, never after the connection is
// destroyed.
//
// Client events, delivered through `on` like server events: "connect" [nsp, {sid}], "disconnect" [reason],
// "error" [text] or, for a refused connection that carried data, [text, data], "reconnect" [reason] (once at
// the start of an outage), "reconnectAttempt" [attempts left, -1 for no limit], "statusChange" [raw status,
// status name].
//
// A connection that is lost (cut, reset, a missed heartbeat) reconnects without an "error" of its own. Two
// "error" texts tell how else a connection ended: `kClosedByServerError` when the server closed it in order
// (the client still reconnects when set to), `kProtocolFailureError` (followed by what was wrong) when the
// server broke the protocol; then the client stops for good, since a new connection would meet the same.
class SocketIoConnection {
 public:
  virtual ~SocketIoConnection() = default;

  // Connects; `auth` is the CONNECT payload of the namespace. Nothing happens while connecting or connected.
  virtual void connect(std::optional<Json> auth = std::nullopt) = 0;
  // Leaves the namespace, closes the engine and stops reconnecting.
  virtual void disconnect() = 0;
  // Drops the engine and reconnects as after a lost connection, keeping the handlers.
  virtual void reconnect() = 0;

  virtual SocketIoHandlerId on(std::string event, SocketEventHandler handler) = 0;
  virtual SocketIoHandlerId onAny(SocketAnyEventHandler handler) = 0;
  // Events named `event` whose first argument is the text `first` reach `handler` as the server's text: the
  // network thread reads a frame only up to that argument, so that a peer who sends such events by the
  // thousand does not hold up everything behind them on the connection while each is parsed. The handler's
  // side parses them. Such an event reaches no other handler (nor `onAny`) while this one is registered. A
  // connection that cannot leave events unparsed returns 0 and delivers them parsed, to `on`.
  virtual SocketIoHandlerId onUnparsed(std::string /*event*/,
                                       std::string /*first*/,
                                       SocketUnparsedEventHandler /*handler*/) {
    return 0;
  }
  virtual void off(SocketIoHandlerId id) = 0;
  virtual void removeAllHandlers() = 0;

  // Sends an event. Not connected: nothing is sent or buffered; the "error" event says "Tried emitting when
  // not connected". `sent`, when given, learns whether the packet was handed to the transport.
  virtual void emit(std::string event, Json items = Json::array(), SocketEmitCallback sent = {}) = 0;
  // Sends an event that asks for an acknowledgement. The callback runs exactly once (unless the connection is
  // destroyed first): with the answer, after `timeout` without one (zero or less: no time limit), when the
  // connection ends (disconnect, lost connection, reconnect) before one came, or at once when nothing could
  // be sent.
  virtual void emitWithAck(std::string event,
                           Json items,
                           std::chrono::duration<double> timeout,
                           SocketAckCallback callback) = 0;

  virtual SocketIoStatus status() const = 0;
  // The namespace session id once connected, else empty.
  virtual std::string sid() const = 0;
  // "polling" or "websocket" while connected, else empty.
  virtual std::string transport() const = 0;
  // The bytes of sent events still waiting to be written to the network (a peer that reads slowly holds
  // them here).
  virtual std::size_t unsentBytes() const { return 0; }
};

}  // namespace platform::socketio
