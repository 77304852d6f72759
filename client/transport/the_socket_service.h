#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/executor.h"
#include "base/scheduler.h"
#include "base/timer_handle.h"
#include "client/backend/proxy/proxy_manager_client.h"
#include "client/framework/services/service_base.h"
#include "client/transport/socket_connection_params.h"
#include "client/transport/socket_platform_behavior.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/socket_service.h"
#include "platform/socketio/socket_io_client.h"

namespace orvanta {

// The session's one Socket.IO connection. Every `start` makes a new client for "/" + the session ID, joins
// the session ("child-connect") each time the client connects, keeps the connection healthy (the client's
// own reconnection, the stalled-connection reset) and turns server and connection events into calls of its
// delegate, the transport loop. The channels send through its acknowledged emits.
//
// Threads: socket handlers, acknowledgements and emits run on the "Socket Handler Queue"; the stalled reset
// and the Live entrance limit on the main queue; the transport loop calls in from its own thread. Every field
// is guarded by one lock, which is never held while the client, the delegate or a sink is called.
class TheSocketService final : public ServiceBase,
                               public SocketService,
                               public SocketPlatformBehaviorDelegate,
                               public ServiceLifetime,
                               public ProxyManagerClient,
                               public std::enable_shared_from_this<TheSocketService> {
 public:
  using Json = platform::socketio::Json;

  // How the service reaches the session side (the session loop and the notifications loop).
  struct SessionSink {
    // The session loop's `dismissRetrySession`: the connection is back.
    std::function<void()> dismissRetrySession;
    // The session loop's `endSession`.
    std::function<void()> endSession;
    // The notifications loop.
    std::function<void(NotificationsExternalEvent)> notify;
  };

  struct Dependencies {
    // Makes the Socket.IO client of one connection (SocketIoClient::create in the program).
    std::function<std::shared_ptr<platform::socketio::SocketIoConnection>(
        platform::socketio::SocketIoOptions)>
        makeClient;
    // The serial "Socket Handler Queue".
    Executor socketQueue;
    // The main queue, and the scheduler that times the stalled reset and the entrance limit on it.
    Executor mainQueue;
    std::shared_ptr<Scheduler> scheduler;
    // Milliseconds since 1970: the start time of a Remote Support session whose data has none.
    std::function<int64_t()> nowMilliseconds;
    // A new identifier per connection (a UUID in the program).
    std::function<std::string()> newConnectionId;
    // Proxy and TLS settings of the next connection.
    std::function<platform::net::ConnectionOptions()> connectionOptions;
    SessionSink session;
    // How long a Live join waits for the host to admit the client.
    std::chrono::duration<double> liveEntranceLimit{600};
  };

  explicit TheSocketService(Dependencies dependencies);
  ~TheSocketService() override;

  TheSocketService(const TheSocketService&) = delete;
  TheSocketService& operator=(const TheSocketService&) = delete;

  // SocketService
  void setDelegate(std::weak_ptr<SocketServiceDelegate> delegate) override;
  void start() override;
  void disconnectSocket() override;
  void reconnectEngine() override;
  void setResetStalledMode(ResetStalledMode mode) override;
  void setResetChildConnectMode(ResetChildConnectTimeoutMode mode) override;
  void setReconnectToken(std::optional<std::string> token) override;
  std::optional<std::string> reconnectToken() const override;
  std::optional<std::string> clientId() const override;
  void setDeviceCerts(std::optional<std::vector<std::string>> certificates) override;
  std::string statusDescription() const override;
  void performOnSocketQueue(std::function<void()> work) override;
  bool hasSocketManager() const override;
  std::string wsSessionId() const override;
  void emitChildSubscribe(const std::string& channel, double timeout, SocketCompletion completion) override;
  void emitRequestSet(const std::string& channel, CustomData data, SocketCompletion completion) override;
  void emitCommand(const std::string& channel,
                   const std::string& command,
                   Json arguments,
                   SocketCompletion completion) override;
  void emitFetch(const std::string& channel,
                 int64_t value,
                 SocketCompletion completion,
                 double timeout) override;
  void emitRaw(const std::string& event,
               const std::string& channel,
               Json list,
               SocketCompletion completion) override;
  bool hasSocket() const override;
  std::size_t unsentBytes() const override;
  void removeAllSocketHandlers() override;
  void registerHandlers() override;
  std::optional<platform::socketio::SocketIoHandlerId> on(
      ServerEvent event,
      platform::socketio::SocketEventHandler handler) override;
  std::optional<platform::socketio::SocketIoHandlerId> onUnparsed(
      ServerEvent event,
      std::string channel,
      platform::socketio::SocketUnparsedEventHandler handler) override;
  void routeChannelEvent(ServerEvent event,
                         const Json& data,
                         const platform::socketio::SocketAckEmitter& ack) override;
  void setEventDelegate(std::shared_ptr<SocketEventDelegate> delegate) override;

  // Opens a new connection with these parameters.
  void connect(SocketConnectionParams params);
  // The client connected: sends "ping" and the join.
  void handleConnected(const Json& data);

  // SocketPlatformBehaviorDelegate
  void handleJoined(const Json& answer) override;
  void failConnection(SocketDisconnectReason reason) override;
  void forceEndSession(const std::string& message) override;
  void beginLiveKnockWait() override;
  void liveEntryGranted() override;
  void liveEntryDenied() override;
  bool waitingForLiveKnockPermission() const override;

  // The proxy line of `statusDescription` ("Proxy: " + the text), when the source gives one.
  void setProxyDescriptionSource(std::function<std::optional<std::string>()> source);

  // ProxyManagerClient: every engine connection from now on (the first of a client and each reconnection)
  // takes its proxy and proxy-authentication hook from the manager as it starts, and the proxy line of
  // `statusDescription` comes from it unless a description source was set. Proxy challenges are answered by
  // the manager's credential delegate; a challenge after refused credentials ends that request.
  void setProxyManager(std::shared_ptr<ProxyManager> manager) override;

 private:
  std::shared_ptr<platform::socketio::SocketIoConnection> currentSocket() const;
  std::shared_ptr<SocketServiceDelegate> delegate() const;
  std::optional<SessionModel> sessionModel() const;
  // Handlers are removed, then the client disconnects (and stops reconnecting).
  void tearDown();
  void sendJoin(const std::shared_ptr<platform::socketio::SocketIoConnection>& socket);
  void handleStatusChange(const Json& data);
  void handleError(const Json& data);
  void handleStalledStatus(platform::socketio::SocketIoStatus status, int seconds);
  void armStallReset(int seconds);
  void cancelStallReset();
  void resetStalledConnection(uint64_t generation);
  void startKnockWait();
  void cancelKnockWait();
  void knockWaitExpired(uint64_t generation);
  void emitAcknowledged(std::string event, Json items, double timeout, SocketCompletion completion);
  // Runs `task` on the main queue after `delay`, holding the service weakly.
  TimerHandle scheduleOnMain(std::chrono::duration<double> delay,
                             std::function<void(TheSocketService&)> task);

  const Dependencies dependencies_;

  mutable std::mutex lock_;
  std::shared_ptr<SocketEventDelegate> eventDelegate_;
  std::weak_ptr<SocketServiceDelegate> delegate_;
  std::shared_ptr<platform::socketio::SocketIoConnection> socket_;
  int callbackId_ = 0;
  std::set<int> pendingAcks_;
  std::string wsSessionId_;
  std::optional<std::string> reconnectToken_;
  std::optional<std::string> overrideToken_;
  std::optional<std::string> clientId_;
  TimerHandle resetWorkItem_;
  uint64_t resetGeneration_ = 0;
  bool reconnecting_ = false;
  ResetStalledMode resetStalledMode_;
  ResetChildConnectTimeoutMode resetChildConnectMode_;
  std::optional<std::vector<std::string>> deviceCerts_;
  std::optional<SocketConnectionParams> connectionParams_;
  bool waitingForLiveKnockPermission_ = false;
  TimerHandle entranceWaitingWorkItem_;
  uint64_t entranceGeneration_ = 0;
  int attempt_ = 0;
  std::function<std::optional<std::string>()> proxyDescription_;
  std::shared_ptr<ProxyManager> proxyManager_;
};

}  // namespace orvanta
