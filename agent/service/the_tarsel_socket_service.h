#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "agent/service/request_http_service.h"
#include "agent/service/tarsel_socket_messages.h"
#include "agent/service/tarsel_socket_service.h"
#include "base/executor.h"
#include "base/scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "base/timer_handle.h"
#include "client/framework/services/service_base.h"
#include "platform/net/http_types.h"
#include "platform/socketio/socket_io_client.h"

namespace tarsel {

class TheStorageService;
class WakeJobs;

// The agent's one Socket.IO connection to its service: namespace "/client", WebSocket only, reconnecting
// without limit (3 to 10 s apart), every handler and send on the serial "Socket Handler Queue". It restarts a
// first connection attempt that stalls, answers the server's "_ping", serves "set_field", "connection-check"
// and "send_wake" itself and hands every other action and every status change to its delegates (the agent
// loop).
//
// Threads: every member may be called from any thread. One lock guards the fields; it is never held while
// the client, a delegate or the storage is called. Each `start()` replaces the client; handlers of a replaced
// client do nothing even if one was already queued. The replaced client is released on the handler queue, so
// no caller ever waits for a handler (the loop's thread may be waited on by a handler handing an event over).
class TheTarselSocketService final : public orvanta::ServiceBase,
                                     public TarselSocketService,
                                     public std::enable_shared_from_this<TheTarselSocketService> {
 public:
  static constexpr std::string_view kComponent = "TheTarselSocketService";
  static constexpr std::string_view kMissingURLMessage =
      "Missing or empty configuration key 'TarselSocketURL'. Application cannot continue.";

  struct Dependencies {
    // SocketIoClient::create in the program.
    std::function<std::shared_ptr<platform::socketio::SocketIoConnection>(
        platform::socketio::SocketIoOptions)>
        makeClient;
    // The configured "TarselSocketURL".
    std::function<std::optional<std::string>()> socketURL;
    // Stops the program with a message (default: standard error, then abort).
    std::function<void(std::string_view)> fatal;
    // TLS (the pin check) of the next connection to this address.
    std::function<platform::net::ConnectionOptions(const std::string& url)> connectionOptions;
    // The proxy to this address, asked at each `start()` (as each REST request asks); the connection waits for
    // the answer and keeps it for its reconnections. Empty: direct.
    RequestProxyResolver proxy;
    // Answers the proxy's first challenge of each connection attempt; none: the attempt fails.
    RequestProxyCredentials proxyCredentials;
    // The configuration store (read at every send; the registry makes it after this service).
    std::function<std::shared_ptr<TheStorageService>()> storage;
    std::function<TarselDeviceFacts()> deviceFacts;
    // Times the stalled-connection reset.
    std::shared_ptr<orvanta::Scheduler> scheduler;
    // Where the reset runs; empty: where the scheduler runs its tasks.
    orvanta::Executor resetQueue;
    // Seconds since 1970.
    std::function<double()> now;
    // A new connection identifier per connect; default: 16 random letters "a" to "y", in Base64.
    std::function<std::string()> newConnectionId;
    // Serves "send_wake"; none: the request is logged and dropped.
    std::shared_ptr<WakeJobs> wakeJobs;
    // Platform facts of "auth-validation".
    std::function<bool()> screenRecordingAllowed;
    std::function<bool()> remoteControlAllowed;
  };

  explicit TheTarselSocketService(Dependencies dependencies);
  ~TheTarselSocketService() override;

  TheTarselSocketService(const TheTarselSocketService&) = delete;
  TheTarselSocketService& operator=(const TheTarselSocketService&) = delete;

  // TarselSocketService
  void setEventDelegate(std::weak_ptr<TarselSocketEventDelegate> delegate) override;
  void setDelegate(std::weak_ptr<TarselSocketServiceDelegate> delegate) override;
  void setResetWhenConnectingIndefinitely(std::optional<int> seconds) override;
  void start() override;
  bool reopenTransport() override;
  std::optional<platform::socketio::SocketIoStatus> socketStatus() const override;
  void emitHandshake(const std::string& deviceSignature) override;
  void emitKeepAlive() override;
  void emitChallengeSetPubkey(const std::string& publicKey, const std::string& apConnectionId) override;
  void emitAuthValidation(const Json& request, int code) override;
  void emitAttendedConsent(AttendedConsentStatus status) override;
  void emitConnectionCheckResponse(const Json& request) override;
  void handleSetField(const Json& payload) override;
  void sendWake(const Json& payload) override;

  // Runs `work` on the handler queue; dropped when no connection was ever built.
  void performOnHandleQueue(std::function<void()> work);
  // The identifier of the current connection; none while disconnected.
  std::optional<std::string> id() const;
  std::optional<double> connectedAt() const;

  // 16 random letters from "a" to "y", as Base64 (24 characters).
  static std::string randomConnectionId();

 private:
  using Connection = platform::socketio::SocketIoConnection;

  void addHandlers(const std::shared_ptr<Connection>& socket);
  void handleConnect(const std::shared_ptr<Connection>& socket);
  void handleStatusChange(platform::socketio::SocketIoStatus status, int resetSeconds);
  void armStallReset(int seconds);
  void cancelStallReset();
  void handleSocketError(const Json& items);
  void handleClientMessage(const Json& items);
  void forceEndSession(std::string_view event, TarselSocketDisconnectReason reason);
  void emit(Json message, std::string logLine);
  TarselStoredFields storedFields() const;
  bool isCurrent(const std::shared_ptr<Connection>& socket) const;
  std::shared_ptr<Connection> currentSocket() const;

  Dependencies dependencies_;
  std::shared_ptr<orvanta::ThreadDispatchQueue> handleQueue_;

  mutable std::mutex lock_;
  std::shared_ptr<Connection> socket_;
  bool everStarted_ = false;
  std::weak_ptr<TarselSocketEventDelegate> eventDelegate_;
  std::weak_ptr<TarselSocketServiceDelegate> delegate_;
  std::optional<int> resetSeconds_;
  orvanta::TimerHandle resetWorkItem_;
  bool reconnecting_ = false;
  std::optional<double> connectedAt_;
  std::optional<std::string> id_;
};

}  // namespace tarsel
