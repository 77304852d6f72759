#include "agent/service/the_tarsel_socket_service.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

#include "agent/service/storage_key.h"
#include "agent/service/the_storage_service.h"
#include "agent/service/wake_jobs.h"
#include "base/base64.h"
#include "base/synchronized.h"
#include "client/logging/logging.h"
#include "platform/socketio/socket_io_connection.h"

namespace tarsel {
namespace {

using platform::socketio::SocketAckEmitter;
using platform::socketio::SocketIoStatus;

orvanta::ApplicationLogger& tarselSocketServiceLogger() {
  return orvanta::Logging::shared().logger();
}

constexpr std::string_view kTarselSocketServiceComponent = TheTarselSocketService::kComponent;

std::optional<SocketIoStatus> statusOf(const Json& items) {
  if (!items.is_array() || items.empty() || !items[0].is_number_integer())
    return std::nullopt;
  const auto raw = items[0].get<int64_t>();
  if (raw < 0 || raw > 3)
    return std::nullopt;
  return static_cast<SocketIoStatus>(raw);
}

std::string lowerCased(std::string text) {
  for (auto& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

TheTarselSocketService::TheTarselSocketService(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      handleQueue_(std::make_shared<orvanta::ThreadDispatchQueue>("Socket Handler Queue")) {
  if (!dependencies_.scheduler)
    dependencies_.scheduler = orvanta::Scheduler::system();
  if (!dependencies_.now)
    dependencies_.now = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  if (!dependencies_.newConnectionId)
    dependencies_.newConnectionId = &TheTarselSocketService::randomConnectionId;
  if (!dependencies_.fatal)
    dependencies_.fatal = [](std::string_view message) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
      std::abort();
    };
  if (!dependencies_.deviceFacts)
    dependencies_.deviceFacts = &TarselDeviceFacts::current;
}

TheTarselSocketService::~TheTarselSocketService() {
  std::shared_ptr<Connection> socket;
  {
    std::lock_guard guard(lock_);
    socket = std::move(socket_);
    resetWorkItem_.cancel();
  }
  if (socket) {
    socket->removeAllHandlers();
    socket->disconnect();
  }
  socket.reset();
  handleQueue_->stop();
}

std::string TheTarselSocketService::randomConnectionId() {
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int> letter(0, 24);
  std::string text;
  for (int i = 0; i < 16; ++i)
    text.push_back(static_cast<char>('a' + letter(engine)));
  return orvanta::base64Encode(std::string_view(text));
}

void TheTarselSocketService::setEventDelegate(std::weak_ptr<TarselSocketEventDelegate> delegate) {
  std::lock_guard guard(lock_);
  eventDelegate_ = std::move(delegate);
}

void TheTarselSocketService::setDelegate(std::weak_ptr<TarselSocketServiceDelegate> delegate) {
  std::lock_guard guard(lock_);
  delegate_ = std::move(delegate);
}

void TheTarselSocketService::setResetWhenConnectingIndefinitely(std::optional<int> seconds) {
  std::lock_guard guard(lock_);
  resetSeconds_ = seconds;
}

std::optional<std::string> TheTarselSocketService::id() const {
  std::lock_guard guard(lock_);
  return id_;
}

std::optional<double> TheTarselSocketService::connectedAt() const {
  std::lock_guard guard(lock_);
  return connectedAt_;
}

std::shared_ptr<TheTarselSocketService::Connection> TheTarselSocketService::currentSocket() const {
  std::lock_guard guard(lock_);
  return socket_;
}

bool TheTarselSocketService::isCurrent(const std::shared_ptr<Connection>& socket) const {
  std::lock_guard guard(lock_);
  return socket_ == socket;
}

void TheTarselSocketService::start() {
  tarselSocketServiceLogger().info(kTarselSocketServiceComponent, "Starting socket service");
  std::shared_ptr<Connection> previous;
  {
    std::lock_guard guard(lock_);
    previous = std::move(socket_);
    socket_.reset();
  }
  if (previous) {
    tarselSocketServiceLogger().debug(kTarselSocketServiceComponent, "Clearing socket");
    // Handlers first, so the old connection reports nothing more to the loop.
    previous->removeAllHandlers();
    previous->disconnect();
    // Released on the handler queue: a client's release waits for its running handler, and a handler may
    // be waiting for the caller (the loop's thread).
    handleQueue_->async([previous = std::move(previous)]() mutable { previous.reset(); });
  }
  const auto url = dependencies_.socketURL ? dependencies_.socketURL() : std::nullopt;
  if (!url || url->size() <= 4) {
    dependencies_.fatal(kMissingURLMessage);
    return;
  }
  platform::socketio::SocketIoOptions options;
  options.url = *url;
  options.nsp = "/client";
  options.forceWebsockets = true;
  options.reconnects = true;
  options.reconnectAttempts = -1;
  options.reconnectWait = std::chrono::duration<double>(3.0);
  options.reconnectWaitMax = std::chrono::duration<double>(10.0);
  options.handleQueue = [queue = handleQueue_](std::function<void()> work) { queue->async(std::move(work)); };
  if (dependencies_.connectionOptions)
    options.connection = dependencies_.connectionOptions(*url);
  // This connection's proxy, as resolved for this start; every engine connection (the first and each
  // reconnection) goes through it.
  auto proxy = std::make_shared<orvanta::Synchronized<platform::net::ProxySettings>>();
  options.connection.proxyAuthentication = proxyAuthHandlerFor(dependencies_.proxyCredentials);
  options.connectionProvider = [base = options.connection, proxy] {
    auto connection = base;
    connection.proxy = proxy->get();
    return connection;
  };
  auto socket = dependencies_.makeClient ? dependencies_.makeClient(std::move(options)) : nullptr;
  {
    std::lock_guard guard(lock_);
    socket_ = socket;
    everStarted_ = true;
  }
  if (!socket)
    return;
  std::weak_ptr<TheTarselSocketService> weak = weak_from_this();
  // Holds the client weakly: a resolver that answers late (or never) must not keep a replaced client alive,
  // nor release it on the resolver's thread.
  std::weak_ptr<Connection> weakSocket = socket;
  auto connect = [weak, weakSocket] {
    auto self = weak.lock();
    if (!self)
      return;
    self->handleQueue_->async([weak, weakSocket] {
      auto self = weak.lock();
      auto socket = weakSocket.lock();
      if (!self || !socket || !self->isCurrent(socket))
        return;
      self->addHandlers(socket);
      socket->connect();
    });
  };
  if (!dependencies_.proxy) {
    connect();
    return;
  }
  // The answer may come at once or later from another thread; a start that came since has replaced `socket`,
  // and this answer then connects nothing.
  dependencies_.proxy(*url, [proxy, connect](platform::net::ProxySettings settings) {
    if (settings.type != platform::net::ProxyType::direct)
      tarselSocketServiceLogger().info(
          kTarselSocketServiceComponent,
          "Connecting through proxy " + settings.host + ":" + std::to_string(settings.port));
    proxy->set(std::move(settings));
    connect();
  });
}

void TheTarselSocketService::addHandlers(const std::shared_ptr<Connection>& socket) {
  std::weak_ptr<TheTarselSocketService> weak = weak_from_this();
  std::weak_ptr<Connection> weakSocket = socket;
  // Every handler belongs to one client: once `start()` replaced it, a handler already queued does nothing.
  auto with = [weak, weakSocket](auto body) {
    return [weak, weakSocket, body](const Json& items, const SocketAckEmitter& ack) {
      auto self = weak.lock();
      auto socket = weakSocket.lock();
      if (self && socket && self->isCurrent(socket))
        body(*self, socket, items, ack);
    };
  };
  using Socket = std::shared_ptr<Connection>;
  socket->on("_ping", with([](TheTarselSocketService&, const Socket&, const Json&,
                              const SocketAckEmitter& ack) { ack(Json::array({"pong"})); }));
  socket->on("connect", with([](TheTarselSocketService& self, const Socket& s, const Json&,
                                const SocketAckEmitter&) { self.handleConnect(s); }));
  socket->on("client", with([](TheTarselSocketService& self, const Socket&, const Json& items,
                               const SocketAckEmitter&) { self.handleClientMessage(items); }));
  socket->on("disconnect",
             with([](TheTarselSocketService& self, const Socket&, const Json&, const SocketAckEmitter&) {
               self.forceEndSession("disconnect", TarselSocketDisconnectReason::normal);
             }));
  socket->on("terminate",
             with([](TheTarselSocketService& self, const Socket&, const Json&, const SocketAckEmitter&) {
               self.forceEndSession("terminate", TarselSocketDisconnectReason::terminated);
             }));
  socket->on("reconnect",
             with([](TheTarselSocketService& self, const Socket&, const Json&, const SocketAckEmitter&) {
               tarselSocketServiceLogger().info(kTarselSocketServiceComponent, "Socket reconnect");
               {
                 std::lock_guard guard(self.lock_);
                 self.reconnecting_ = true;
               }
               self.cancelStallReset();
             }));
  socket->on("reconnectAttempt",
             with([](TheTarselSocketService&, const Socket&, const Json&, const SocketAckEmitter&) {
               tarselSocketServiceLogger().info(kTarselSocketServiceComponent, "Socket reconnect attempt");
             }));
  socket->on("statusChange", with([](TheTarselSocketService& self, const Socket&, const Json& items,
                                     const SocketAckEmitter&) {
               auto status = statusOf(items);
               if (!status)
                 return;
               tarselSocketServiceLogger().debug(
                   kTarselSocketServiceComponent,
                   "Socket status change: " + std::string(platform::socketio::socketIoStatusName(*status)));
               std::optional<int> resetSeconds;
               std::shared_ptr<TarselSocketServiceDelegate> delegate;
               const double now = self.dependencies_.now();
               {
                 std::lock_guard guard(self.lock_);
                 resetSeconds = self.resetSeconds_;
                 delegate = self.delegate_.lock();
                 // The delegate answers "connected" with the handshake, which may go out before the
                 // "connect" event's handler ran: the handshake's connection time is taken here too.
                 if (*status == SocketIoStatus::connected && !self.connectedAt_)
                   self.connectedAt_ = now;
               }
               if (resetSeconds)
                 self.handleStatusChange(*status, *resetSeconds);
               if (delegate)
                 delegate->socketStatusChanged(*status);
             }));
  socket->on("error", with([](TheTarselSocketService& self, const Socket&, const Json& items,
                              const SocketAckEmitter&) { self.handleSocketError(items); }));
}

void TheTarselSocketService::handleConnect(const std::shared_ptr<Connection>& socket) {
  if (socket->status() == SocketIoStatus::connected)
    socket->emit("ping", Json::array({Json::array()}));
  const double now = dependencies_.now();
  auto id = dependencies_.newConnectionId();
  std::lock_guard guard(lock_);
  connectedAt_ = now;
  id_ = std::move(id);
}

void TheTarselSocketService::handleStatusChange(SocketIoStatus status, int resetSeconds) {
  bool reconnecting = false;
  {
    std::lock_guard guard(lock_);
    reconnecting = reconnecting_;
  }
  if (status == SocketIoStatus::connecting && !reconnecting) {
    armStallReset(resetSeconds);
    return;
  }
  cancelStallReset();
  std::lock_guard guard(lock_);
  reconnecting_ = false;
}

void TheTarselSocketService::armStallReset(int seconds) {
  std::weak_ptr<TheTarselSocketService> weak = weak_from_this();
  auto run = [weak, queue = dependencies_.resetQueue] {
    auto restart = [weak] {
      if (auto self = weak.lock())
        self->start();
    };
    if (queue)
      queue(restart);
    else
      restart();
  };
  auto timer = dependencies_.scheduler->schedule(std::chrono::seconds(seconds), std::move(run));
  orvanta::TimerHandle previous;
  {
    std::lock_guard guard(lock_);
    previous = std::exchange(resetWorkItem_, std::move(timer));
  }
  previous.cancel();
}

void TheTarselSocketService::cancelStallReset() {
  orvanta::TimerHandle pending;
  {
    std::lock_guard guard(lock_);
    pending = std::exchange(resetWorkItem_, orvanta::TimerHandle());
  }
  pending.cancel();
}

void TheTarselSocketService::handleSocketError(const Json& items) {
  const std::string text = traceText(items);
  tarselSocketServiceLogger().trace(kTarselSocketServiceComponent, "RECV ← socket error: " + text);
  if (text.find("Invalid namespace") != std::string::npos) {
    forceEndSession({}, TarselSocketDisconnectReason::serverConnectionError);
  } else if (text.find("emitting when not connected") != std::string::npos) {
    return;
  } else if (text.find(platform::socketio::kClosedByServerError) != std::string::npos ||
             text.find(platform::socketio::kProtocolFailureError) != std::string::npos) {
    forceEndSession({}, TarselSocketDisconnectReason::serverError);
  }
}

void TheTarselSocketService::forceEndSession(std::string_view event, TarselSocketDisconnectReason reason) {
  std::shared_ptr<TarselSocketServiceDelegate> delegate;
  {
    std::lock_guard guard(lock_);
    if (!event.empty()) {
      connectedAt_.reset();
      id_.reset();
    }
    delegate = delegate_.lock();
  }
  if (!event.empty())
    tarselSocketServiceLogger().trace(kTarselSocketServiceComponent, "RECV ← " + std::string(event));
  if (delegate)
    delegate->socketForceEndSession(reason);
}

void TheTarselSocketService::handleClientMessage(const Json& items) {
  auto received = decodeClientMessage(items);
  if (!received)
    return;
  tarselSocketServiceLogger().trace(kTarselSocketServiceComponent,
                                    "RECV ← " + received->actionName + ": " + received->logText);
  if (!received->action || !received->payload) {
    tarselSocketServiceLogger().trace(kTarselSocketServiceComponent,
                                      "RECV ← unhandled action: " + received->actionName);
    return;
  }
  std::shared_ptr<TarselSocketEventDelegate> delegate;
  {
    std::lock_guard guard(lock_);
    delegate = eventDelegate_.lock();
  }
  if (delegate)
    delegate->handleSocketAction(*received->action, *received->payload);
}

void TheTarselSocketService::performOnHandleQueue(std::function<void()> work) {
  {
    std::lock_guard guard(lock_);
    if (!everStarted_)
      return;
  }
  handleQueue_->async(std::move(work));
}

void TheTarselSocketService::emit(Json message, std::string logLine) {
  tarselSocketServiceLogger().trace(kTarselSocketServiceComponent, logLine);
  std::weak_ptr<TheTarselSocketService> weak = weak_from_this();
  performOnHandleQueue([weak, message = std::move(message)]() mutable {
    auto self = weak.lock();
    auto socket = self ? self->currentSocket() : nullptr;
    // Between the release of an old client and the making of a new one there is nothing to send on.
    if (socket)
      socket->emit("client", Json::array({std::move(message)}));
  });
}

TarselStoredFields TheTarselSocketService::storedFields() const {
  TarselStoredFields fields;
  auto storage = dependencies_.storage ? dependencies_.storage() : nullptr;
  if (!storage)
    return fields;
  fields.uuid = storage->get(StorageKey::uuid);
  fields.groupKey = storage->get(StorageKey::groupKey);
  fields.authMode = storage->get(StorageKey::authMode);
  fields.label = storage->get(StorageKey::label);
  fields.tags = storage->get(StorageKey::tags);
  fields.enableLog = storage->get(StorageKey::enableLog);
  fields.uploadLog = storage->get(StorageKey::uploadLog);
  return fields;
}

void TheTarselSocketService::emitHandshake(const std::string& deviceSignature) {
  auto built = buildHandshake(storedFields(), dependencies_.deviceFacts(), connectedAt(), deviceSignature);
  emit(std::move(built.message), "SEND → handshake: " + traceText(built.logged));
}

void TheTarselSocketService::emitKeepAlive() {
  emit(buildKeepAlive(storedFields()), "SEND → keepalive");
}

void TheTarselSocketService::emitChallengeSetPubkey(const std::string& publicKey,
                                                    const std::string& apConnectionId) {
  emit(buildChallengeSetPubkey(storedFields(), publicKey, apConnectionId),
       "SEND → challenge-set-pubkey (connectionId: " + apConnectionId + ")");
}

void TheTarselSocketService::emitAuthValidation(const Json& request, int code) {
  const bool screen = dependencies_.screenRecordingAllowed ? dependencies_.screenRecordingAllowed() : true;
  const bool remote = dependencies_.remoteControlAllowed ? dependencies_.remoteControlAllowed() : true;
  auto message = buildAuthValidation(storedFields(), request, code, screen, remote);
  auto line = "SEND → auth-validation (code: " + std::to_string(code) + "): " + traceText(message);
  emit(std::move(message), std::move(line));
}

void TheTarselSocketService::emitAttendedConsent(AttendedConsentStatus status) {
  auto message = buildAttendedConsent(storedFields(), status);
  auto line =
      "SEND → attended-consent (status: " + std::string(rawValue(status)) + "): " + traceText(message);
  emit(std::move(message), std::move(line));
}

void TheTarselSocketService::emitConnectionCheckResponse(const Json& request) {
  auto message = buildConnectionCheckResponse(storedFields(), request);
  auto line = "SEND → connection-check-response: " + traceText(message);
  emit(std::move(message), std::move(line));
}

void TheTarselSocketService::handleSetField(const Json& payload) {
  auto storage = dependencies_.storage ? dependencies_.storage() : nullptr;
  if (storage) {
    if (auto label = textField(payload, "label"))
      storage->set(*label, StorageKey::label);
    if (auto tags = textField(payload, "tags"))
      storage->set(*tags, StorageKey::tags);
    if (auto enableLog = textField(payload, "enableLog"))
      storage->set(lowerCased(*enableLog), StorageKey::enableLog);
    if (auto uploadLog = textField(payload, "uploadLog"))
      storage->set(lowerCased(*uploadLog), StorageKey::uploadLog);
  }
  emitKeepAlive();
}

void TheTarselSocketService::sendWake(const Json& payload) {
  auto mac = textField(payload, "mac_address");
  auto broadcast = textField(payload, "network_broadcast_ip");
  auto localIp = textField(payload, "local_ip");
  if (!mac || !broadcast || !localIp)
    return;
  if (!dependencies_.wakeJobs) {
    tarselSocketServiceLogger().warning(kTarselSocketServiceComponent, "send_wake: no wake sender");
    return;
  }
  dependencies_.wakeJobs->request(*mac, *localIp);
}

bool TheTarselSocketService::reopenTransport() {
  auto socket = currentSocket();
  if (!socket)
    return false;
  socket->reconnect();
  return true;
}

std::optional<SocketIoStatus> TheTarselSocketService::socketStatus() const {
  auto socket = currentSocket();
  if (!socket)
    return std::nullopt;
  return socket->status();
}

}  // namespace tarsel
