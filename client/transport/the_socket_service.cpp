#include "client/transport/the_socket_service.h"

#include <cmath>
#include <utility>

#include "client/backend/proxy/proxy_manager.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/transport/channels/channel_routing.h"
#include "client/transport/live_socket_platform_behavior.h"
#include "client/transport/rs_socket_platform_behavior.h"
#include "client/transport/socket_event_delegate.h"
#include "client/transport/socket_log_mask.h"
#include "client/transport/socket_service_delegate.h"
#include "platform/socketio/socket_io_connection.h"

namespace orvanta {
namespace {

using platform::socketio::Json;
using platform::socketio::SocketAckEmitter;
using platform::socketio::SocketAckResult;
using platform::socketio::SocketIoConnection;
using platform::socketio::SocketIoStatus;

constexpr std::string_view kSocketServiceComponent = "Socket Service";
constexpr double kEmitTimeout = 2.0;
constexpr double kDefaultJoinTimeout = 30.0;

// The name of a received event as the log shows it: the peer chooses it, so a long one is cut.
std::string socketServiceEventName(const std::string& event) {
  constexpr std::size_t kShown = 64;
  if (event.size() <= kShown)
    return event;
  return event.substr(0, kShown) + "... (" + std::to_string(event.size()) + " characters)";
}

ApplicationLogger& socketServiceLogger() {
  return Logging::shared().logger();
}

// The Socket.IO client's base address for an endpoint, or none when the endpoint is no usable URL: an
// http(s) or ws(s) scheme and a host.
std::optional<std::string> socketUrl(const std::string& endpoint) {
  const auto schemeEnd = endpoint.find("://");
  if (schemeEnd == std::string::npos)
    return std::nullopt;
  std::string scheme = endpoint.substr(0, schemeEnd);
  for (auto& c : scheme)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string rest = endpoint.substr(schemeEnd + 3);
  const auto hostEnd = rest.find_first_of("/?#");
  const std::string authority = rest.substr(0, hostEnd);
  if (authority.empty() || authority.find_first_of(" \t\r\n@") != std::string::npos)
    return std::nullopt;
  if (scheme == "ws")
    scheme = "http";
  else if (scheme == "wss")
    scheme = "https";
  if (scheme != "http" && scheme != "https")
    return std::nullopt;
  return scheme + "://" + rest;
}

std::optional<SocketIoStatus> statusOf(const Json& data) {
  if (!data.is_array() || data.empty() || !data[0].is_number_integer())
    return std::nullopt;
  const auto raw = data[0].get<int64_t>();
  if (raw < 0 || raw > 3)
    return std::nullopt;
  return static_cast<SocketIoStatus>(raw);
}

}  // namespace

TheSocketService::TheSocketService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
  wsSessionId_ = dependencies_.newConnectionId ? dependencies_.newConnectionId() : std::string();
}

TheSocketService::~TheSocketService() {
  resetWorkItem_.cancel();
  entranceWaitingWorkItem_.cancel();
}

// ---- small accessors

std::shared_ptr<SocketIoConnection> TheSocketService::currentSocket() const {
  std::lock_guard guard(lock_);
  return socket_;
}

std::shared_ptr<SocketServiceDelegate> TheSocketService::delegate() const {
  std::lock_guard guard(lock_);
  return delegate_.lock();
}

void TheSocketService::setDelegate(std::weak_ptr<SocketServiceDelegate> delegate) {
  std::lock_guard guard(lock_);
  delegate_ = std::move(delegate);
}

void TheSocketService::setEventDelegate(std::shared_ptr<SocketEventDelegate> delegate) {
  std::lock_guard guard(lock_);
  eventDelegate_ = std::move(delegate);
}

void TheSocketService::setResetStalledMode(ResetStalledMode mode) {
  std::lock_guard guard(lock_);
  resetStalledMode_ = mode;
}

void TheSocketService::setResetChildConnectMode(ResetChildConnectTimeoutMode mode) {
  std::lock_guard guard(lock_);
  resetChildConnectMode_ = mode;
}

void TheSocketService::setReconnectToken(std::optional<std::string> token) {
  std::lock_guard guard(lock_);
  reconnectToken_ = std::move(token);
}

std::optional<std::string> TheSocketService::reconnectToken() const {
  std::lock_guard guard(lock_);
  return reconnectToken_;
}

std::optional<std::string> TheSocketService::clientId() const {
  std::lock_guard guard(lock_);
  return clientId_;
}

void TheSocketService::setDeviceCerts(std::optional<std::vector<std::string>> certificates) {
  std::lock_guard guard(lock_);
  deviceCerts_ = std::move(certificates);
}

void TheSocketService::setProxyDescriptionSource(std::function<std::optional<std::string>()> source) {
  std::lock_guard guard(lock_);
  proxyDescription_ = std::move(source);
}

void TheSocketService::setProxyManager(std::shared_ptr<ProxyManager> manager) {
  std::lock_guard guard(lock_);
  proxyManager_ = std::move(manager);
}

bool TheSocketService::hasSocketManager() const {
  return currentSocket() != nullptr;
}

bool TheSocketService::hasSocket() const {
  return currentSocket() != nullptr;
}

std::size_t TheSocketService::unsentBytes() const {
  const auto socket = currentSocket();
  return socket ? socket->unsentBytes() : 0;
}

std::string TheSocketService::wsSessionId() const {
  std::lock_guard guard(lock_);
  return wsSessionId_;
}

bool TheSocketService::waitingForLiveKnockPermission() const {
  std::lock_guard guard(lock_);
  return waitingForLiveKnockPermission_;
}

std::optional<SessionModel> TheSocketService::sessionModel() const {
  auto registry = services();
  auto models = registry ? registry->dataModel() : nullptr;
  return models ? models->sessionModel() : std::nullopt;
}

void TheSocketService::performOnSocketQueue(std::function<void()> work) {
  if (!hasSocketManager() || !dependencies_.socketQueue)
    return;
  dependencies_.socketQueue(std::move(work));
}

std::string TheSocketService::statusDescription() const {
  std::shared_ptr<SocketIoConnection> socket;
  std::optional<SocketConnectionParams> params;
  std::function<std::optional<std::string>()> proxy;
  {
    std::lock_guard guard(lock_);
    socket = socket_;
    params = connectionParams_;
    proxy = proxyDescription_;
    if (!proxy && proxyManager_) {
      proxy = [manager = proxyManager_] { return manager->proxyDescription(); };
    }
  }
  std::string namespaces = "[]";
  std::string sid = "N/A";
  SocketIoStatus status = SocketIoStatus::notConnected;
  if (socket) {
    namespaces = "[\"/" + (params ? params->nameSpace : std::string()) + "\"]";
    status = socket->status();
    if (auto id = socket->sid(); !id.empty())
      sid = id;
  }
  std::string text = "Namespace: " + namespaces + "\nsid: " + sid +
                     "\nStatus: " + std::string(platform::socketio::socketIoStatusName(status)) + "\n";
  if (socket && proxy) {
    if (auto description = proxy(); description && !description->empty())
      text += "Proxy: " + *description;
  }
  return text;
}

// ---- start and connect

void TheSocketService::start() {
  auto model = sessionModel();
  if (!model) {
    socketServiceLogger().error(kSocketServiceComponent, "start: session not available, cannot connect");
    return;
  }
  SocketConnectionParams::CurrentTokens tokens;
  {
    std::lock_guard guard(lock_);
    tokens = {reconnectToken_, overrideToken_, deviceCerts_};
  }
  auto params = SocketConnectionParams::from(*model, tokens, dependencies_.nowMilliseconds);
  if (!params) {
    socketServiceLogger().warning(
        kSocketServiceComponent,
        "start: could not build SocketConnectionParams (connectionInfo or sessionID/namespace missing)");
    const bool noSession = !model->sessionID || model->sessionID->empty();
    if (auto target = delegate())
      target->socketConnectionFailed(
          noSession ? SocketDisconnectReason::invalidNamespace : SocketDisconnectReason::invalidURL, false);
    return;
  }
  connect(std::move(*params));
}

void TheSocketService::connect(SocketConnectionParams params) {
  {
    std::lock_guard guard(lock_);
    connectionParams_ = params;
  }
  socketServiceLogger().info(kSocketServiceComponent,
                             "Starting socket. Platform: " + std::string(platformName(params.platform)) +
                                 ", endpoint: " + params.endpoint + ", namespace: " + params.nameSpace);
  auto url = socketUrl(params.endpoint);
  if (!url) {
    if (auto target = delegate())
      target->socketConnectionFailed(SocketDisconnectReason::invalidURL, false);
    return;
  }
  platform::socketio::SocketIoOptions options;
  options.url = *url;
  options.nsp = "/" + params.nameSpace;
  options.randomizationFactor = 0;
  options.reconnects = true;
  options.reconnectWait = std::chrono::duration<double>(1.0);
  options.reconnectWaitMax = std::chrono::duration<double>(2.0);
  options.handleQueue = dependencies_.socketQueue;
  if (dependencies_.connectionOptions)
    options.connection = dependencies_.connectionOptions();
  // Read again at every engine connection, so a proxy change reaches the next reconnection.
  options.connectionProvider = [weak = weak_from_this(), base = options.connection] {
    auto connection = base;
    if (auto self = weak.lock()) {
      std::shared_ptr<ProxyManager> manager;
      {
        std::lock_guard guard(self->lock_);
        manager = self->proxyManager_;
      }
      if (self->dependencies_.connectionOptions)
        connection = self->dependencies_.connectionOptions();
      if (manager)
        manager->fillConnection(connection);
    }
    return connection;
  };
  if (params.platform == SessionPlatform::live) {
    options.connectParams = {{"roomId", params.nameSpace}};
    socketServiceLogger().info(kSocketServiceComponent,
                               "Using connectParams: [\"roomId\": \"" + params.nameSpace + "\"]");
  }
  auto socket = dependencies_.makeClient ? dependencies_.makeClient(std::move(options)) : nullptr;
  std::shared_ptr<SocketIoConnection> previous;
  {
    std::lock_guard guard(lock_);
    previous = std::exchange(socket_, socket);
    wsSessionId_ = dependencies_.newConnectionId ? dependencies_.newConnectionId() : std::string();
  }
  if (previous) {
    previous->removeAllHandlers();
    previous->disconnect();
    // Released on its own handler queue: destroying a client waits for its running handlers, and a handler
    // may itself be waiting for the caller's thread (the transport loop hands status changes over
    // synchronously), which would never come back.
    if (dependencies_.socketQueue)
      dependencies_.socketQueue([previous = std::move(previous)]() mutable { previous.reset(); });
  }
  if (!socket)
    return;
  std::weak_ptr<TheSocketService> weak = weak_from_this();
  dependencies_.socketQueue([weak, socket] {
    auto self = weak.lock();
    // A newer connection may have replaced this one before the queue got here.
    if (!self || self->currentSocket() != socket)
      return;
    self->registerHandlers();
    socket->connect();
  });
}

// ---- handlers

void TheSocketService::registerHandlers() {
  auto socket = currentSocket();
  if (!socket)
    return;
  std::weak_ptr<TheSocketService> weak = weak_from_this();
  auto with = [weak](auto body) {
    return [weak, body](const Json& data, const SocketAckEmitter& ack) {
      if (auto self = weak.lock())
        body(*self, data, ack);
    };
  };
  socket->onAny([](const std::string& event, const Json&) {
    socketServiceLogger().debug(kSocketServiceComponent, socketServiceEventName(event));
  });
  socket->on("_ping", with([](TheSocketService&, const Json& data, const SocketAckEmitter& ack) {
               socketServiceLogger().debug(kSocketServiceComponent, "ping " + maskedForLog(data));
               ack(Json::array({"pong"}));
             }));
  socket->on("connect", with([](TheSocketService& self, const Json& data, const SocketAckEmitter&) {
               self.handleConnected(data);
             }));
  socket->on("duplicate_connection_close",
             with([](TheSocketService& self, const Json& data, const SocketAckEmitter&) {
               socketServiceLogger().debug(kSocketServiceComponent,
                                           "duplicate_connection_close [" + maskedForLog(data) + "]");
               if (auto target = self.delegate())
                 target->socketDisconnected(SocketDisconnectReason::startedOnOtherDevice);
             }));
  socket->on("disconnect", with([](TheSocketService& self, const Json&, const SocketAckEmitter&) {
               socketServiceLogger().debug(kSocketServiceComponent, "Session was disconnected...");
               if (auto target = self.delegate())
                 target->socketDisconnected(SocketDisconnectReason::normal);
             }));
  socket->on("termination-started", with([](TheSocketService& self, const Json&, const SocketAckEmitter&) {
               socketServiceLogger().debug(kSocketServiceComponent, "Session is about to terminate...");
               if (auto target = self.delegate())
                 target->socketTerminationStarted();
             }));
  socket->on("terminate", with([](TheSocketService& self, const Json&, const SocketAckEmitter&) {
               socketServiceLogger().debug(kSocketServiceComponent, "Session was terminated...");
               if (auto target = self.delegate())
                 target->socketTerminated();
             }));
  socket->on("reconnect", with([](TheSocketService& self, const Json&, const SocketAckEmitter&) {
               {
                 std::lock_guard guard(self.lock_);
                 self.reconnecting_ = true;
               }
               self.cancelStallReset();
               socketServiceLogger().error(kSocketServiceComponent, "Reconnecting");
             }));
  socket->on("reconnectAttempt", with([](TheSocketService& self, const Json&, const SocketAckEmitter&) {
               int attempt = 0;
               {
                 std::lock_guard guard(self.lock_);
                 attempt = ++self.attempt_;
               }
               socketServiceLogger().error(kSocketServiceComponent, "Reconnect Attempt");
               if (attempt == 1) {
                 if (auto target = self.delegate())
                   target->socketConnectionFailed(SocketDisconnectReason::lostConnection, true);
               }
             }));
  std::optional<SessionPlatform> platform;
  {
    std::lock_guard guard(lock_);
    if (connectionParams_)
      platform = connectionParams_->platform;
  }
  if (platform)
    SocketPlatformBehavior::of(*platform).registerPlatformHandlers(*socket, weak);
  socket->on("statusChange", with([](TheSocketService& self, const Json& data, const SocketAckEmitter&) {
               self.handleStatusChange(data);
             }));
  socket->on("error", with([](TheSocketService& self, const Json& data, const SocketAckEmitter&) {
               self.handleError(data);
             }));
}

void TheSocketService::handleConnected(const Json& data) {
  std::shared_ptr<SocketIoConnection> socket;
  {
    std::lock_guard guard(lock_);
    if (!connectionParams_ || !socket_)
      return;
    socket = socket_;
  }
  if (socket->status() != SocketIoStatus::connected)
    return;
  {
    std::lock_guard guard(lock_);
    attempt_ = 0;
  }
  if (dependencies_.session.dismissRetrySession)
    dependencies_.session.dismissRetrySession();
  socketServiceLogger().debug(kSocketServiceComponent, "Socket Connected !!!");
  socket->emit("ping", Json::array({Json::array()}));
  socketServiceLogger().debug(kSocketServiceComponent, "on connect response: " + maskedForLog(data));
  sendJoin(socket);
}

void TheSocketService::sendJoin(const std::shared_ptr<SocketIoConnection>& socket) {
  SocketConnectionParams params;
  double timeout = kDefaultJoinTimeout;
  bool resetOnTimeout = false;
  std::optional<std::string> reconnect;
  std::optional<std::string> override;
  {
    std::lock_guard guard(lock_);
    if (!connectionParams_)
      return;
    params = *connectionParams_;
    if (resetChildConnectMode_.resetWhenTimeout) {
      timeout = *resetChildConnectMode_.resetWhenTimeout;
      resetOnTimeout = true;
    }
    reconnect = reconnectToken_;
    override = overrideToken_;
  }
  Json payload;
  if (const auto* rs = std::get_if<SocketAuthPayload::RemoteSupport>(&params.authPayload.value)) {
    payload = RSSocketPlatformBehavior::joinPayload(*rs, reconnect, override);
  } else {
    // Read at every join: the session data's host token, else the current reconnect token.
    std::string token;
    auto model = sessionModel();
    if (model && model->sessionData && model->sessionData->hostAuthToken &&
        !model->sessionData->hostAuthToken->empty())
      token = *model->sessionData->hostAuthToken;
    else if (reconnect)
      token = *reconnect;
    payload = LiveSocketPlatformBehavior::joinPayload(
        std::get<SocketAuthPayload::Live>(params.authPayload.value), token);
  }
  const auto& behavior = SocketPlatformBehavior::of(params.platform);
  socketServiceLogger().info(kSocketServiceComponent,
                             "Emitting child-connect (platform: " + std::string(behavior.name()) + ")");
  std::weak_ptr<TheSocketService> weak = weak_from_this();
  behavior.emitChildConnect(
      *socket, payload, timeout, [weak, params, resetOnTimeout, &behavior](const SocketAckResult& result) {
        if (auto self = weak.lock())
          behavior.handleChildConnectResponse(result.items, params, resetOnTimeout, *self);
      });
}

void TheSocketService::handleJoined(const Json& answer) {
  cancelKnockWait();
  socketServiceLogger().debug(kSocketServiceComponent, "child-connect response: " + maskedForLog(answer));
  std::string name = "?";
  {
    std::lock_guard guard(lock_);
    waitingForLiveKnockPermission_ = false;
    if (answer.is_array()) {
      for (const auto& item : answer) {
        if (!item.is_object())
          continue;
        auto token = item.find("reconnect_token");
        if (token == item.end() || !token->is_string())
          continue;
        reconnectToken_ = token->get<std::string>();
        auto override = item.find("override_token");
        overrideToken_ = override != item.end() && override->is_string()
                             ? std::optional<std::string>(override->get<std::string>())
                             : std::nullopt;
        auto id = item.find("id");
        clientId_ = id != item.end() && id->is_string() ? std::optional<std::string>(id->get<std::string>())
                                                        : std::nullopt;
      }
    }
    if (connectionParams_)
      name = std::string(platformName(connectionParams_->platform));
  }
  socketServiceLogger().info(kSocketServiceComponent, "Session joined successfully. Session type: " + name);
  if (auto target = delegate())
    target->socketStateChanged(SocketIoStatus::connected);
}

void TheSocketService::handleStatusChange(const Json& data) {
  auto status = statusOf(data);
  if (!status)
    return;
  if (*status != SocketIoStatus::connected) {
    if (auto target = delegate())
      target->socketStateChanged(*status);
    socketServiceLogger().info(
        kSocketServiceComponent,
        "Socket status changed: " + std::string(platform::socketio::socketIoStatusName(*status)) +
            ". data: " + maskedForLog(data));
  }
  std::optional<int> stalled;
  {
    std::lock_guard guard(lock_);
    stalled = resetStalledMode_.resetWhenConnectingIndefinitely;
  }
  if (stalled)
    handleStalledStatus(*status, *stalled);
}

void TheSocketService::handleError(const Json& data) {
  const std::string text = maskedForLog(data);
  socketServiceLogger().debug(kSocketServiceComponent, "Socket error " + text);
  if (text.find("Invalid namespace") != std::string::npos) {
    socketServiceLogger().debug(kSocketServiceComponent, "Connection to socket server failed...");
    if (auto target = delegate())
      target->socketConnectionFailed(SocketDisconnectReason::serverConnectionError, false);
  } else if (text.find("emitting when not connected") != std::string::npos) {
    // The client's complaint about an emit while disconnected: nothing to do.
  } else if (text.find(platform::socketio::kClosedByServerError) != std::string::npos) {
    if (auto target = delegate())
      target->socketConnectionFailed(SocketDisconnectReason::serverError, false);
  } else if (text.find(platform::socketio::kProtocolFailureError) != std::string::npos) {
    // The server sent what no connection takes (a message over the size limit); the client has stopped, and
    // a retry would only be sent the same again.
    socketServiceLogger().error(kSocketServiceComponent,
                                "The session connection ended on a protocol failure: " + text);
    if (auto target = delegate())
      target->socketConnectionFailed(SocketDisconnectReason::serverError, false);
  }
}

// ---- the stalled connection

TimerHandle TheSocketService::scheduleOnMain(std::chrono::duration<double> delay,
                                             std::function<void(TheSocketService&)> task) {
  if (!dependencies_.scheduler)
    return {};
  std::weak_ptr<TheSocketService> weak = weak_from_this();
  Executor main = dependencies_.mainQueue;
  return dependencies_.scheduler->schedule(std::chrono::duration_cast<Scheduler::Duration>(delay),
                                           [weak, main, task] {
                                             auto run = [weak, task] {
                                               if (auto self = weak.lock())
                                                 task(*self);
                                             };
                                             if (main)
                                               main(run);
                                             else
                                               run();
                                           });
}

void TheSocketService::handleStalledStatus(SocketIoStatus status, int seconds) {
  bool arm = false;
  {
    std::lock_guard guard(lock_);
    if (status == SocketIoStatus::connecting && !reconnecting_)
      arm = true;
    else
      reconnecting_ = false;
  }
  if (arm)
    armStallReset(seconds);
  else
    cancelStallReset();
}

void TheSocketService::armStallReset(int seconds) {
  cancelStallReset();
  uint64_t generation = 0;
  {
    std::lock_guard guard(lock_);
    generation = ++resetGeneration_;
  }
  auto timer =
      scheduleOnMain(std::chrono::duration<double>(static_cast<double>(seconds)),
                     [generation](TheSocketService& self) { self.resetStalledConnection(generation); });
  std::lock_guard guard(lock_);
  if (generation == resetGeneration_)
    resetWorkItem_ = std::move(timer);
  else
    timer.cancel();
}

void TheSocketService::cancelStallReset() {
  TimerHandle pending;
  {
    std::lock_guard guard(lock_);
    ++resetGeneration_;
    pending = std::move(resetWorkItem_);
    resetWorkItem_ = {};
  }
  pending.cancel();
}

void TheSocketService::resetStalledConnection(uint64_t generation) {
  {
    std::lock_guard guard(lock_);
    if (generation != resetGeneration_)
      return;
    resetWorkItem_ = {};
  }
  socketServiceLogger().info(kSocketServiceComponent,
                             "The connection stalled while connecting: starting it anew");
  tearDown();
  start();
}

// ---- the end of a connection

void TheSocketService::tearDown() {
  if (auto socket = currentSocket()) {
    socket->removeAllHandlers();
    socket->disconnect();
  }
}

void TheSocketService::disconnectSocket() {
  if (auto socket = currentSocket())
    socket->disconnect();
}

void TheSocketService::reconnectEngine() {
  auto socket = currentSocket();
  if (!socket)
    return;
  // A connection that was ended (or never started) stays down: only a live one is rebuilt.
  const auto status = socket->status();
  if (status != SocketIoStatus::connected && status != SocketIoStatus::connecting)
    return;
  socketServiceLogger().info(kSocketServiceComponent, "Reconnecting the engine through the current proxy");
  socket->reconnect();
}

void TheSocketService::failConnection(SocketDisconnectReason reason) {
  tearDown();
  if (auto target = delegate())
    target->socketConnectionFailed(reason, false);
}

void TheSocketService::forceEndSession(const std::string& message) {
  tearDown();
  if (delegate() && dependencies_.session.notify) {
    dependencies_.session.notify(NotificationsExternalEvent{
        NotificationsExternalEvent::Confirm{message, AppNotification::NotificationType::error, [] {}}});
  }
  socketServiceLogger().info("Transport Controller", "Forcing end of session.");
  if (dependencies_.session.endSession)
    dependencies_.session.endSession();
}

// ---- the Live entrance wait

void TheSocketService::beginLiveKnockWait() {
  cancelKnockWait();
  {
    std::lock_guard guard(lock_);
    waitingForLiveKnockPermission_ = true;
  }
  startKnockWait();
}

void TheSocketService::startKnockWait() {
  uint64_t generation = 0;
  {
    std::lock_guard guard(lock_);
    generation = ++entranceGeneration_;
  }
  auto timer = scheduleOnMain(dependencies_.liveEntranceLimit,
                              [generation](TheSocketService& self) { self.knockWaitExpired(generation); });
  std::lock_guard guard(lock_);
  if (generation == entranceGeneration_)
    entranceWaitingWorkItem_ = std::move(timer);
  else
    timer.cancel();
}

void TheSocketService::cancelKnockWait() {
  TimerHandle pending;
  {
    std::lock_guard guard(lock_);
    ++entranceGeneration_;
    pending = std::move(entranceWaitingWorkItem_);
    entranceWaitingWorkItem_ = {};
  }
  pending.cancel();
}

void TheSocketService::knockWaitExpired(uint64_t generation) {
  {
    std::lock_guard guard(lock_);
    if (generation != entranceGeneration_ || !waitingForLiveKnockPermission_)
      return;
    waitingForLiveKnockPermission_ = false;
    entranceWaitingWorkItem_ = {};
  }
  socketServiceLogger().info(
      kSocketServiceComponent,
      "Live knock: entrance wait expired (" +
          std::to_string(static_cast<int64_t>(dependencies_.liveEntranceLimit.count())) + "s)");
  failConnection(SocketDisconnectReason::roomUnavailable);
}

void TheSocketService::liveEntryGranted() {
  cancelKnockWait();
  {
    std::lock_guard guard(lock_);
    waitingForLiveKnockPermission_ = false;
  }
  handleConnected(Json::array());
}

void TheSocketService::liveEntryDenied() {
  cancelKnockWait();
  {
    std::lock_guard guard(lock_);
    waitingForLiveKnockPermission_ = false;
  }
  failConnection(SocketDisconnectReason::roomUnavailable);
}

// ---- emits and routing

void TheSocketService::emitChildSubscribe(const std::string& channel,
                                          double timeout,
                                          SocketCompletion completion) {
  auto socket = currentSocket();
  if (!socket)
    return;
  socket->emitWithAck("child-subscribe", Json::array({channel}), std::chrono::duration<double>(timeout),
                      [completion = std::move(completion)](const SocketAckResult& result) {
                        if (completion)
                          completion(result.items);
                      });
}

void TheSocketService::emitAcknowledged(std::string event,
                                        Json items,
                                        double timeout,
                                        SocketCompletion completion) {
  auto socket = currentSocket();
  if (!socket)
    return;
  int id = 0;
  {
    std::lock_guard guard(lock_);
    id = ++callbackId_;
    pendingAcks_.insert(id);
  }
  std::weak_ptr<TheSocketService> weak = weak_from_this();
  socket->emitWithAck(std::move(event), std::move(items), std::chrono::duration<double>(timeout),
                      [weak, id, completion = std::move(completion)](const SocketAckResult& result) {
                        if (auto self = weak.lock()) {
                          std::lock_guard guard(self->lock_);
                          self->pendingAcks_.erase(id);
                        }
                        if (completion)
                          completion(result.items);
                      });
}

void TheSocketService::emitRequestSet(const std::string& channel,
                                      CustomData data,
                                      SocketCompletion completion) {
  emitAcknowledged("request-set", Json::array({channel, std::move(data).socketForm()}), kEmitTimeout,
                   std::move(completion));
}

void TheSocketService::emitCommand(const std::string& channel,
                                   const std::string& command,
                                   Json arguments,
                                   SocketCompletion completion) {
  emitAcknowledged("command", Json::array({channel, command, std::move(arguments)}), kEmitTimeout,
                   std::move(completion));
}

void TheSocketService::emitFetch(const std::string& channel,
                                 int64_t value,
                                 SocketCompletion completion,
                                 double timeout) {
  emitAcknowledged("fetch", Json::array({channel, value}), timeout > 0 ? timeout : kEmitTimeout,
                   std::move(completion));
}

void TheSocketService::emitRaw(const std::string& event,
                               const std::string& channel,
                               Json list,
                               SocketCompletion completion) {
  emitAcknowledged(event, Json::array({channel, std::move(list)}), kEmitTimeout, std::move(completion));
}

void TheSocketService::removeAllSocketHandlers() {
  if (auto socket = currentSocket())
    socket->removeAllHandlers();
}

std::optional<platform::socketio::SocketIoHandlerId> TheSocketService::on(
    ServerEvent event,
    platform::socketio::SocketEventHandler handler) {
  auto socket = currentSocket();
  if (!socket)
    return std::nullopt;
  return socket->on(std::string(wireName(event)), std::move(handler));
}

std::optional<platform::socketio::SocketIoHandlerId> TheSocketService::onUnparsed(
    ServerEvent event,
    std::string channel,
    platform::socketio::SocketUnparsedEventHandler handler) {
  auto socket = currentSocket();
  if (!socket)
    return std::nullopt;
  const auto id = socket->onUnparsed(std::string(wireName(event)), std::move(channel), std::move(handler));
  if (id == 0)
    return std::nullopt;
  return id;
}

void TheSocketService::routeChannelEvent(ServerEvent event, const Json& data, const SocketAckEmitter& ack) {
  std::shared_ptr<SocketEventDelegate> channels;
  {
    std::lock_guard guard(lock_);
    channels = eventDelegate_;
  }
  if (!channels)
    return;
  if (auto channel = channelForEvent(channels->channels(), data))
    channel->handleEvent(std::string(wireName(event)), data, ack);
}

}  // namespace orvanta
