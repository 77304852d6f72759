#pragma once

// The state behind a SocketIoClient: handlers (any thread, under a lock) and the namespace and reconnection
// logic (network thread only). Internal to platform/socketio.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/socketio/socket_io_client.h"

class QObject;
class QTimer;

namespace orvanta {
class ThreadDispatchQueue;
}

namespace platform::socketio {

class CallbackGate;
class EngineIoConnection;
enum class EngineIoEnd;

class SocketIoCore final : public std::enable_shared_from_this<SocketIoCore> {
 public:
  explicit SocketIoCore(SocketIoOptions options);
  ~SocketIoCore();

  // Any thread.
  SocketIoHandlerId addHandler(std::string event, SocketEventHandler handler);
  SocketIoHandlerId addAnyHandler(SocketAnyEventHandler handler);
  SocketIoHandlerId addUnparsedHandler(std::string event, std::string first, SocketUnparsedEventHandler handler);
  void removeHandler(SocketIoHandlerId id);
  void removeAllHandlers();
  SocketIoStatus status() const { return static_cast<SocketIoStatus>(status_.load()); }
  std::string sid() const;
  std::string transport() const;
  // What the current engine was given and has not written to the network yet.
  std::size_t unsentBytes() const { return unsentBytes_->load(); }
  // Closes the way to the handler queue for good (the client is being destroyed): waits for callbacks that
  // are running on other threads, and nothing reaches the executor afterwards.
  void closeCallbacks();

  // Network thread.
  void connect(std::optional<Json> auth);
  void disconnect();
  void reconnect();
  void sendEvent(std::string event,
                 Json items,
                 std::optional<std::chrono::duration<double>> ackTimeout,
                 SocketAckCallback callback,
                 SocketEmitCallback sent);
  // The client was destroyed: ends everything without a further callback.
  void shutdown();

 private:
  struct Handler {
    SocketIoHandlerId id;
    std::string event;
    SocketEventHandler handler;
  };
  struct AnyHandler {
    SocketIoHandlerId id;
    SocketAnyEventHandler handler;
  };
  struct UnparsedHandler {
    SocketIoHandlerId id;
    std::string event;
    std::string first;
    SocketUnparsedEventHandler handler;
  };
  using AckClock = std::chrono::steady_clock;
  struct PendingAck {
    SocketAckCallback callback;
    std::optional<AckClock::time_point> deadline;  // none: waits without a time-out
  };

  void log(LogLevel level, const std::string& text) const;
  void setStatus(SocketIoStatus status);
  // Hands work to the executor while the gate is open; the work itself runs only while it still is. Work that
  // throws is logged and dropped, so the queue goes on whoever's queue it is.
  void schedule(const char* what, std::function<void()> work);
  // Runs a handler or callback of the application; an exception it throws is logged and ends only that call.
  // `what` (and `event`, when not empty) name it in the log line.
  void runGuarded(const char* what, const std::string& event, const std::function<void()>& call) const;
  void deliver(std::string event, Json items, SocketAckEmitter ack = {});
  // On the handler queue: hands a parsed event to its handlers.
  void dispatchParsed(const std::string& event, const Json& items, const SocketAckEmitter& ack);
  // Whether an unparsed handler takes the event `peek` announces (any thread).
  bool takesUnparsed(const SocketIoEventPeek& peek) const;
  // Hands an event to its unparsed handlers on the handler queue; parsed to the others when none is left by
  // then. Events that follow each other with nothing else handed over between them wait as one task: a peer's
  // burst costs the handler queue one task, not one per event (see UnparsedBatch).
  void deliverUnparsed(SocketUnparsedEvent event, SocketAckEmitter ack);
  // On the handler queue: one unparsed event to its handlers.
  void dispatchUnparsed(const SocketUnparsedEvent& event, const SocketAckEmitter& ack);
  // The answer to a received event that asked for one; empty without an id.
  SocketAckEmitter ackFor(std::optional<int64_t> id);
  void deliverAck(SocketAckCallback callback, SocketAckResult result);

  void openEngine();
  void dropEngine();
  void onEngineOpened();
  void onEngineClosed(const std::string& reason, EngineIoEnd end);
  // Peer input: a packet that makes handling throw is logged and dropped.
  void onText(const std::string& text);
  void onBinary(std::vector<uint8_t> bytes);
  void handleText(const std::string& text);
  void handleBinary(std::vector<uint8_t> bytes);
  void handlePacket(SocketIoPacket packet);
  void handleEvent(SocketIoPacket packet);
  void handleAck(SocketIoPacket packet);
  // False when there was no open engine to take the packet.
  bool sendPacket(SocketIoPacket packet);
  void sendAck(int64_t id, Json items);

  void startReconnect(const std::string& reason);
  void scheduleAttempt();
  void attemptReconnect();
  void stopReconnecting();
  // Completes every pending acknowledgement once with the time-out answer: the connection they were sent
  // on has ended, so no answer can come.
  void failPendingAcks();
  // One timer serves every acknowledgement time-out: it is set for the earliest deadline (or earlier) and,
  // when it fires, completes what is due and sets itself for the next.
  void armAckTimer();
  void expireAcks();

  const SocketIoOptions options_;
  // The handler queue when the caller gave none.
  std::unique_ptr<orvanta::ThreadDispatchQueue> ownQueue_;
  SocketIoExecutor executor_;
  std::shared_ptr<CallbackGate> gate_;

  mutable std::mutex handlersMutex_;
  std::vector<Handler> handlers_;
  std::vector<AnyHandler> anyHandlers_;
  std::vector<UnparsedHandler> unparsedHandlers_;
  SocketIoHandlerId nextHandlerId_ = 1;

  std::atomic<int> status_{static_cast<int>(SocketIoStatus::notConnected)};
  const std::shared_ptr<std::atomic<std::size_t>> unsentBytes_ =
      std::make_shared<std::atomic<std::size_t>>(0);
  mutable std::mutex infoMutex_;
  std::string sid_;
  std::string transport_;

  // Unparsed events whose task waits on the handler queue. The network thread adds to the batch whose task it
  // queued last while that task has not started; the task takes them all when it runs.
  struct UnparsedBatch {
    std::mutex lock;
    std::vector<std::pair<SocketUnparsedEvent, SocketAckEmitter>> events;  // guarded by lock
    bool taken = false;                                                    // guarded by lock
  };
  // The most events one task takes, so that one task of the handler queue stays short.
  static constexpr std::size_t kUnparsedBatchLimit = 256;

  // Network thread only.
  // The batch of the last task handed to the handler queue, when that was one; anything else handed over
  // after it ends it, so that events keep their order.
  std::shared_ptr<UnparsedBatch> openUnparsed_;
  QObject* context_ = nullptr;  // parent of the engine and the timers
  EngineIoConnection* engine_ = nullptr;
  bool engineOpened_ = false;
  std::optional<Json> auth_;
  std::optional<net::ProxyCredentials> proxyCredentials_;
  std::string proxyCredentialsKey_;  // "host:port" of the proxy that accepted them
  bool reconnecting_ = false;
  int attempts_ = 0;
  QTimer* reconnectTimer_ = nullptr;
  std::map<int64_t, PendingAck> pendingAcks_;
  std::set<std::pair<AckClock::time_point, int64_t>> ackDeadlines_;
  QTimer* ackTimer_ = nullptr;
  std::optional<AckClock::time_point> ackTimerDue_;  // when the running ack timer fires
  int64_t nextAckId_ = 0;
  SocketIoBinaryAssembler assembler_;
  bool shutDown_ = false;
};

}  // namespace platform::socketio
