#include "platform/socketio/socket_io_core.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <QObject>
#include <QTimer>

#include "base/thread_dispatch_queue.h"
#include "platform/net/network_thread.h"
#include "platform/socketio/callback_gate.h"
#include "platform/socketio/engine_io_connection.h"

namespace platform::socketio {
namespace {

constexpr std::string_view kComponent = "SocketIO";
constexpr std::string_view kHandlerQueueLabel = "Socket Handler Queue";

// Short, printable excerpt of peer input for a log line.
std::string excerpt(const std::string& text) {
  std::string out = text.substr(0, 64);
  for (auto& c : out)
    if (static_cast<unsigned char>(c) < 0x20)
      c = '?';
  return text.size() > 64 ? out + "..." : out;
}

}  // namespace

SocketIoCore::SocketIoCore(SocketIoOptions options)
    : options_(std::move(options)), gate_(std::make_shared<CallbackGate>()) {
  if (options_.handleQueue) {
    executor_ = options_.handleQueue;
  } else {
    ownQueue_ = std::make_unique<orvanta::ThreadDispatchQueue>(std::string(kHandlerQueueLabel));
    executor_ = ownQueue_->executor();
  }
}

SocketIoCore::~SocketIoCore() = default;

void SocketIoCore::log(LogLevel level, const std::string& text) const {
  platform::log(level, kComponent, text);
  // Through the gate like every other callback: the owner's log sink may be gone with the client.
  if (options_.log)
    gate_->run([&] { options_.log(level, text); });
}

// ---- handlers (any thread)
// ----------------------------------------------------------------------------------

SocketIoHandlerId SocketIoCore::addHandler(std::string event, SocketEventHandler handler) {
  std::lock_guard lock(handlersMutex_);
  const auto id = nextHandlerId_++;
  handlers_.push_back({id, std::move(event), std::move(handler)});
  return id;
}

SocketIoHandlerId SocketIoCore::addAnyHandler(SocketAnyEventHandler handler) {
  std::lock_guard lock(handlersMutex_);
  const auto id = nextHandlerId_++;
  anyHandlers_.push_back({id, std::move(handler)});
  return id;
}

SocketIoHandlerId SocketIoCore::addUnparsedHandler(std::string event,
                                                  std::string first,
                                                  SocketUnparsedEventHandler handler) {
  std::lock_guard lock(handlersMutex_);
  const auto id = nextHandlerId_++;
  unparsedHandlers_.push_back({id, std::move(event), std::move(first), std::move(handler)});
  return id;
}

void SocketIoCore::removeHandler(SocketIoHandlerId id) {
  std::lock_guard lock(handlersMutex_);
  std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
  std::erase_if(anyHandlers_, [id](const AnyHandler& h) { return h.id == id; });
  std::erase_if(unparsedHandlers_, [id](const UnparsedHandler& h) { return h.id == id; });
}

void SocketIoCore::removeAllHandlers() {
  std::lock_guard lock(handlersMutex_);
  handlers_.clear();
  anyHandlers_.clear();
  unparsedHandlers_.clear();
}

std::string SocketIoCore::sid() const {
  std::lock_guard lock(infoMutex_);
  return sid_;
}

std::string SocketIoCore::transport() const {
  std::lock_guard lock(infoMutex_);
  return transport_;
}

void SocketIoCore::closeCallbacks() {
  gate_->close();
}

void SocketIoCore::schedule(const char* what, std::function<void()> work) {
  // Whatever follows this work must not join a batch of unparsed events queued before it.
  openUnparsed_.reset();
  // The executor itself is called through the gate too: once the client is gone, its owner may have
  // destroyed the queue behind it.
  std::weak_ptr<SocketIoCore> weak = weak_from_this();
  gate_->run([&] {
    // The core outlives an open gate: the client that holds it closes the gate first.
    executor_([gate = gate_, weak, what, work = std::move(work)] {
      if (auto self = weak.lock())
        self->runGuarded(what, {}, [&] { gate->run(work); });
    });
  });
}

void SocketIoCore::runGuarded(const char* what,
                              const std::string& event,
                              const std::function<void()>& call) const {
  std::string error;
  try {
    call();
    return;
  } catch (const std::exception& e) {
    error = std::string("'") + e.what() + "'";
  } catch (...) {
    error = "of unknown type";
  }
  std::string text = std::string(kHandlerQueueLabel) + ": " + what;
  if (!event.empty())
    text += " \"" + excerpt(event) + "\"";
  log(LogLevel::error, text + " ended with an exception " + error);
}

void SocketIoCore::deliver(std::string event, Json items, SocketAckEmitter ack) {
  std::weak_ptr<SocketIoCore> weak = weak_from_this();
  schedule("Delivering an event",
           [weak, event = std::move(event), items = std::move(items), ack = std::move(ack)] {
             if (auto self = weak.lock())
               self->dispatchParsed(event, items, ack);
           });
}

void SocketIoCore::dispatchParsed(const std::string& event, const Json& items, const SocketAckEmitter& ack) {
  // Looked up when the work runs, so a handler removed in the meantime is not called.
  std::vector<SocketAnyEventHandler> any;
  std::vector<SocketEventHandler> specific;
  {
    std::lock_guard lock(handlersMutex_);
    for (const auto& h : anyHandlers_)
      any.push_back(h.handler);
    for (const auto& h : handlers_)
      if (h.event == event)
        specific.push_back(h.handler);
  }
  for (const auto& handler : any)
    runGuarded("The handler of every event, for", event, [&] { handler(event, items); });
  for (const auto& handler : specific)
    runGuarded("A handler of", event, [&] { handler(items, ack); });
}

bool SocketIoCore::takesUnparsed(const SocketIoEventPeek& peek) const {
  std::lock_guard lock(handlersMutex_);
  return std::any_of(unparsedHandlers_.begin(), unparsedHandlers_.end(), [&](const UnparsedHandler& h) {
    return h.event == peek.event && h.first == peek.first;
  });
}

void SocketIoCore::deliverUnparsed(SocketUnparsedEvent event, SocketAckEmitter ack) {
  if (openUnparsed_) {
    std::lock_guard lock(openUnparsed_->lock);
    if (!openUnparsed_->taken && openUnparsed_->events.size() < kUnparsedBatchLimit) {
      openUnparsed_->events.emplace_back(std::move(event), std::move(ack));
      return;
    }
  }
  auto batch = std::make_shared<UnparsedBatch>();
  batch->events.emplace_back(std::move(event), std::move(ack));
  std::weak_ptr<SocketIoCore> weak = weak_from_this();
  schedule("Delivering unparsed events", [weak, batch] {
    std::vector<std::pair<SocketUnparsedEvent, SocketAckEmitter>> events;
    {
      std::lock_guard lock(batch->lock);
      batch->taken = true;
      events.swap(batch->events);
    }
    for (const auto& [event, ack] : events) {
      auto self = weak.lock();
      if (!self)
        return;
      self->dispatchUnparsed(event, ack);
    }
  });
  openUnparsed_ = std::move(batch);
}

void SocketIoCore::dispatchUnparsed(const SocketUnparsedEvent& event, const SocketAckEmitter& ack) {
  std::vector<SocketUnparsedEventHandler> takers;
  {
    std::lock_guard lock(handlersMutex_);
    for (const auto& h : unparsedHandlers_)
      if (h.event == event.event && h.first == event.first)
        takers.push_back(h.handler);
  }
  if (!takers.empty()) {
    for (const auto& handler : takers)
      runGuarded("An unparsed handler of", event.event, [&] { handler(event, ack); });
    return;
  }
  // Its handler went away after the frame came: the others get it as every other event.
  auto decoded = decodeSocketIoEventData(event.data);
  if (!decoded) {
    log(LogLevel::error,
        "Dropped a malformed packet (" + decoded.error().message + "): '" + excerpt(event.data) + "'");
    return;
  }
  dispatchParsed(event.event, *decoded, ack);
}

void SocketIoCore::deliverAck(SocketAckCallback callback, SocketAckResult result) {
  if (!callback)
    return;
  schedule("An acknowledgement callback",
           [callback = std::move(callback), result = std::move(result)] { callback(result); });
}

void SocketIoCore::setStatus(SocketIoStatus status) {
  if (status_.exchange(static_cast<int>(status)) == static_cast<int>(status))
    return;
  if (status != SocketIoStatus::connected) {
    std::lock_guard lock(infoMutex_);
    sid_.clear();
    transport_.clear();
  }
  deliver("statusChange", Json::array({static_cast<int>(status), socketIoStatusName(status)}));
}

// ---- connection (network thread)
// ----------------------------------------------------------------------------

void SocketIoCore::connect(std::optional<Json> auth) {
  if (shutDown_)
    return;
  const auto current = status();
  if (current == SocketIoStatus::connected || current == SocketIoStatus::connecting)
    return;
  auth_ = std::move(auth);
  setStatus(SocketIoStatus::connecting);
  openEngine();
}

void SocketIoCore::openEngine() {
  dropEngine();
  if (!context_)
    context_ = new QObject();
  EngineIoConfig config;
  config.url = options_.url;
  config.path = options_.path;
  config.query = options_.connectParams;
  config.extraHeaders = options_.extraHeaders;
  config.forceWebsockets = options_.forceWebsockets;
  config.connectTimeoutMs = static_cast<int>(options_.connectTimeout.count());
  config.maxIncomingMessageBytes = options_.maxIncomingMessageBytes;
  unsentBytes_->store(0);
  config.unsentBytes = unsentBytes_;
  config.connection = options_.connectionProvider ? options_.connectionProvider() : options_.connection;
  // Credentials a proxy accepted earlier go only to that same proxy.
  const std::string proxyKey =
      config.connection.proxy.host + ':' + std::to_string(config.connection.proxy.port);
  if (proxyCredentials_ && proxyCredentialsKey_ == proxyKey)
    config.connection.proxy.credentials = proxyCredentials_;

  std::weak_ptr<SocketIoCore> weak = weak_from_this();
  EngineIoListener listener;
  listener.opened = [weak] {
    if (auto self = weak.lock())
      self->onEngineOpened();
  };
  listener.upgraded = [weak] {
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->infoMutex_);
      if (!self->sid_.empty())
        self->transport_ = "websocket";
    }
  };
  listener.message = [weak](std::string text) {
    if (auto self = weak.lock())
      self->onText(text);
  };
  listener.binaryMessage = [weak](std::vector<uint8_t> bytes) {
    if (auto self = weak.lock())
      self->onBinary(std::move(bytes));
  };
  listener.closed = [weak](std::string reason, EngineIoEnd end) {
    if (auto self = weak.lock())
      self->onEngineClosed(reason, end);
  };
  listener.proxyCredentialsAccepted = [weak, proxyKey](net::ProxyCredentials credentials) {
    if (auto self = weak.lock()) {
      self->proxyCredentials_ = std::move(credentials);
      self->proxyCredentialsKey_ = proxyKey;
    }
  };
  listener.log = [weak](LogLevel level, std::string text) {
    if (auto self = weak.lock())
      self->log(level, text);
  };
  engineOpened_ = false;
  engine_ = new EngineIoConnection(std::move(config), std::move(listener));
  engine_->setParent(context_);
  engine_->open();
}

void SocketIoCore::dropEngine() {
  if (!engine_)
    return;
  auto* engine = engine_;
  engine_ = nullptr;
  engineOpened_ = false;
  engine->close();  // sends the close packet while the engine is open; only tears down after a failure
  engine->deleteLater();
}

void SocketIoCore::onEngineOpened() {
  engineOpened_ = true;
  SocketIoPacket packet;
  packet.type = SocketIoPacketType::connect;
  packet.nsp = options_.nsp;
  packet.data = auth_;
  sendPacket(std::move(packet));
}

void SocketIoCore::onEngineClosed(const std::string& reason, EngineIoEnd end) {
  const bool wasOpened = engineOpened_;
  if (engine_) {
    engine_->deleteLater();
    engine_ = nullptr;
  }
  engineOpened_ = false;
  if (shutDown_ || status() == SocketIoStatus::disconnected)
    return;
  failPendingAcks();
  switch (end) {
    case EngineIoEnd::protocolFailure:
      // A new connection would be sent the same again: the client stops here.
      log(LogLevel::error, "The server broke the protocol, the connection ends: " + reason);
      stopReconnecting();
      setStatus(SocketIoStatus::disconnected);
      deliver("error", Json::array({std::string(kProtocolFailureError) + ": " + reason}));
      return;
    case EngineIoEnd::closedByServer:
      deliver("error", Json::array({std::string(kClosedByServerError)}));
      break;
    case EngineIoEnd::lost:
      if (!wasOpened)
        deliver("error", Json::array({reason}));
      break;
  }
  if (options_.reconnects) {
    if (reconnecting_)
      scheduleAttempt();
    else
      startReconnect(reason);
    return;
  }
  setStatus(SocketIoStatus::disconnected);
  deliver("disconnect", Json::array({reason}));
}

void SocketIoCore::startReconnect(const std::string& reason) {
  reconnecting_ = true;
  attempts_ = 0;
  if (status() == SocketIoStatus::connected) {
    setStatus(SocketIoStatus::connecting);
    log(LogLevel::info, "Connection lost (" + reason + "), reconnecting");
    deliver("reconnect", Json::array({reason}));
  } else {
    setStatus(SocketIoStatus::connecting);
  }
  scheduleAttempt();
}

void SocketIoCore::scheduleAttempt() {
  if (!reconnecting_ || shutDown_)
    return;
  if (options_.reconnectAttempts >= 0 && attempts_ >= options_.reconnectAttempts) {
    log(LogLevel::warning, "Reconnection given up after " + std::to_string(attempts_) + " attempts");
    stopReconnecting();
    setStatus(SocketIoStatus::disconnected);
    deliver("disconnect", Json::array({"Reconnect Failed"}));
    return;
  }
  // Exponential back-off between the configured bounds, spread by the randomisation factor.
  double delay = options_.reconnectWait.count() * std::pow(2.0, std::min(attempts_, 16));
  delay = std::min(delay, options_.reconnectWaitMax.count());
  if (options_.randomizationFactor > 0) {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_real_distribution<double> spread(-options_.randomizationFactor,
                                                  options_.randomizationFactor);
    delay = std::max(0.0, delay * (1.0 + spread(random)));
  }
  if (!reconnectTimer_) {
    if (!context_)
      context_ = new QObject();
    reconnectTimer_ = new QTimer(context_);
    reconnectTimer_->setSingleShot(true);
    std::weak_ptr<SocketIoCore> weak = weak_from_this();
    QObject::connect(reconnectTimer_, &QTimer::timeout, context_, [weak] {
      if (auto self = weak.lock())
        self->attemptReconnect();
    });
  }
  reconnectTimer_->start(static_cast<int>(delay * 1000));
}

void SocketIoCore::attemptReconnect() {
  if (!reconnecting_ || shutDown_)
    return;
  ++attempts_;
  const int left = options_.reconnectAttempts < 0 ? -1 : options_.reconnectAttempts - attempts_;
  log(LogLevel::info, "Reconnect attempt " + std::to_string(attempts_));
  deliver("reconnectAttempt", Json::array({left}));
  openEngine();
}

void SocketIoCore::stopReconnecting() {
  reconnecting_ = false;
  attempts_ = 0;
  if (reconnectTimer_)
    reconnectTimer_->stop();
}

void SocketIoCore::disconnect() {
  if (shutDown_)
    return;
  stopReconnecting();
  if (engine_ && engineOpened_ && status() == SocketIoStatus::connected) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::disconnect;
    packet.nsp = options_.nsp;
    sendPacket(std::move(packet));
  }
  dropEngine();
  failPendingAcks();
  if (status() == SocketIoStatus::disconnected || status() == SocketIoStatus::notConnected) {
    setStatus(SocketIoStatus::disconnected);
    return;
  }
  setStatus(SocketIoStatus::disconnected);
  deliver("disconnect", Json::array({"Disconnect"}));
}

void SocketIoCore::reconnect() {
  if (shutDown_ || reconnecting_)
    return;
  log(LogLevel::info, "Reconnecting on request");
  dropEngine();
  failPendingAcks();
  startReconnect("manual reconnect");
}

void SocketIoCore::shutdown() {
  shutDown_ = true;
  stopReconnecting();
  dropEngine();
  // The gate is closed: these callbacks are released without a call.
  failPendingAcks();
  if (context_) {
    context_->deleteLater();
    context_ = nullptr;
    reconnectTimer_ = nullptr;
    ackTimer_ = nullptr;
    ackTimerDue_.reset();
  }
}

// ---- packets
// ------------------------------------------------------------------------------------------------

void SocketIoCore::failPendingAcks() {
  auto pending = std::move(pendingAcks_);
  pendingAcks_.clear();
  ackDeadlines_.clear();
  if (ackTimer_)
    ackTimer_->stop();
  ackTimerDue_.reset();
  for (auto& [id, ack] : pending) {
    deliverAck(std::move(ack.callback), SocketAckResult::noAnswer(SocketAckOutcome::timedOut));
  }
}

bool SocketIoCore::sendPacket(SocketIoPacket packet) {
  if (!engine_ || !engine_->isOpen())
    return false;
  auto encoded = encodeSocketIoPacket(std::move(packet));
  engine_->send(std::move(encoded.text));
  for (auto& attachment : encoded.attachments)
    engine_->sendBinary(std::move(attachment));
  return true;
}

void SocketIoCore::onText(const std::string& text) {
  try {
    handleText(text);
  } catch (const std::exception& e) {
    assembler_ = SocketIoBinaryAssembler();
    log(LogLevel::error, std::string("Dropped a packet that could not be handled: ") + e.what());
  }
}

void SocketIoCore::onBinary(std::vector<uint8_t> bytes) {
  try {
    handleBinary(std::move(bytes));
  } catch (const std::exception& e) {
    assembler_ = SocketIoBinaryAssembler();
    log(LogLevel::error, std::string("Dropped an attachment that could not be handled: ") + e.what());
  }
}

void SocketIoCore::handleText(const std::string& text) {
  if (assembler_.busy()) {
    log(LogLevel::error, "Dropped a binary packet: a text packet came before all its attachments");
    assembler_ = SocketIoBinaryAssembler();
  }
  // Events an unparsed handler takes are read only as far as their routing needs.
  if (auto peek = peekSocketIoEvent(text); peek && peek->nsp == options_.nsp && takesUnparsed(*peek)) {
    auto ack = ackFor(peek->id);
    deliverUnparsed({std::move(peek->event), std::move(peek->first), std::string(peek->data)}, std::move(ack));
    return;
  }
  auto decoded = decodeSocketIoPacket(text);
  if (!decoded) {
    log(LogLevel::error,
        "Dropped a malformed packet (" + decoded.error().message + "): '" + excerpt(text) + "'");
    return;
  }
  switch (assembler_.start(*std::move(decoded))) {
    case SocketIoBinaryAssembler::Outcome::complete:
      handlePacket(assembler_.takePacket());
      break;
    case SocketIoBinaryAssembler::Outcome::failed:
      log(LogLevel::error, "Dropped a malformed packet: " + assembler_.error());
      break;
    case SocketIoBinaryAssembler::Outcome::needMore:
      break;
  }
}

void SocketIoCore::handleBinary(std::vector<uint8_t> bytes) {
  if (!assembler_.busy()) {
    log(LogLevel::error, "Dropped an attachment that no binary packet announced");
    return;
  }
  switch (assembler_.add(std::move(bytes))) {
    case SocketIoBinaryAssembler::Outcome::complete:
      handlePacket(assembler_.takePacket());
      break;
    case SocketIoBinaryAssembler::Outcome::failed:
      log(LogLevel::error, "Dropped a malformed binary packet: " + assembler_.error());
      break;
    case SocketIoBinaryAssembler::Outcome::needMore:
      break;
  }
}

void SocketIoCore::handlePacket(SocketIoPacket packet) {
  if (packet.nsp != options_.nsp) {
    log(LogLevel::debug, "Ignored a packet for namespace " + packet.nsp);
    return;
  }
  switch (packet.type) {
    case SocketIoPacketType::connect: {
      stopReconnecting();
      {
        std::lock_guard lock(infoMutex_);
        sid_ = packet.data && packet.data->contains("sid") && (*packet.data)["sid"].is_string()
                   ? (*packet.data)["sid"].get<std::string>()
                   : std::string();
        transport_ = engine_ ? engine_->transportName() : std::string();
      }
      status_ = static_cast<int>(SocketIoStatus::connected);
      deliver("statusChange", Json::array({static_cast<int>(SocketIoStatus::connected), "connected"}));
      Json items = Json::array({options_.nsp});
      if (packet.data)
        items.push_back(*packet.data);
      log(LogLevel::info, "Connected to namespace " + options_.nsp);
      deliver("connect", std::move(items));
      break;
    }
    case SocketIoPacketType::connectError: {
      std::string message;
      if (packet.data->is_string())
        message = packet.data->get<std::string>();
      else if (packet.data->contains("message") && (*packet.data)["message"].is_string())
        message = (*packet.data)["message"].get<std::string>();
      else
        message = packet.data->dump();
      log(LogLevel::warning, "Namespace " + options_.nsp + " refused the connection: " + message);
      stopReconnecting();
      dropEngine();
      failPendingAcks();
      setStatus(SocketIoStatus::disconnected);
      // The server's details of the refusal travel along when it gave any.
      Json items = Json::array({message});
      if (packet.data->is_object() && packet.data->contains("data"))
        items.push_back((*packet.data)["data"]);
      deliver("error", std::move(items));
      break;
    }
    case SocketIoPacketType::disconnect:
      log(LogLevel::info, "Server disconnected namespace " + options_.nsp);
      stopReconnecting();
      dropEngine();
      failPendingAcks();
      setStatus(SocketIoStatus::disconnected);
      deliver("disconnect", Json::array({"Got Disconnect"}));
      break;
    case SocketIoPacketType::event:
    case SocketIoPacketType::binaryEvent:
      handleEvent(std::move(packet));
      break;
    case SocketIoPacketType::ack:
    case SocketIoPacketType::binaryAck:
      handleAck(std::move(packet));
      break;
  }
}

void SocketIoCore::handleEvent(SocketIoPacket packet) {
  Json items = std::move(*packet.data);
  std::string event = items[0].is_string() ? items[0].get<std::string>() : items[0].dump();
  items.erase(items.begin());
  deliver(std::move(event), std::move(items), ackFor(packet.id));
}

SocketAckEmitter SocketIoCore::ackFor(std::optional<int64_t> id) {
  if (!id)
    return {};
  std::weak_ptr<SocketIoCore> weak = weak_from_this();
  return SocketAckEmitter(
      [weak, id = *id](Json answer) {
        net::NetworkThread::shared().post([weak, id, answer = std::move(answer)]() mutable {
          if (auto self = weak.lock())
            self->sendAck(id, std::move(answer));
        });
      },
      true);
}

void SocketIoCore::sendAck(int64_t id, Json items) {
  if (shutDown_ || status() != SocketIoStatus::connected)
    return;
  SocketIoPacket packet;
  packet.type = SocketIoPacketType::ack;
  packet.nsp = options_.nsp;
  packet.id = id;
  packet.data = std::move(items);
  sendPacket(std::move(packet));
}

void SocketIoCore::handleAck(SocketIoPacket packet) {
  if (!packet.id) {
    log(LogLevel::error, "Dropped an acknowledgement without id");
    return;
  }
  auto found = pendingAcks_.find(*packet.id);
  if (found == pendingAcks_.end()) {
    log(LogLevel::debug, "Acknowledgement " + std::to_string(*packet.id) + " came after its time-out");
    return;
  }
  auto pending = std::move(found->second);
  pendingAcks_.erase(found);
  // The timer is left as it is: when it fires with nothing due it sets itself for the next deadline.
  if (pending.deadline)
    ackDeadlines_.erase({*pending.deadline, *packet.id});
  deliverAck(std::move(pending.callback), {SocketAckOutcome::answered, std::move(*packet.data)});
}

void SocketIoCore::armAckTimer() {
  if (ackDeadlines_.empty())
    return;
  const auto next = ackDeadlines_.begin()->first;
  if (ackTimerDue_ && *ackTimerDue_ <= next)
    return;
  if (!ackTimer_) {
    if (!context_)
      context_ = new QObject();
    ackTimer_ = new QTimer(context_);
    ackTimer_->setSingleShot(true);
    std::weak_ptr<SocketIoCore> weak = weak_from_this();
    QObject::connect(ackTimer_, &QTimer::timeout, context_, [weak] {
      if (auto self = weak.lock())
        self->expireAcks();
    });
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - AckClock::now());
  ackTimer_->start(static_cast<int>(std::max<int64_t>(0, left.count())));
  ackTimerDue_ = next;
}

void SocketIoCore::expireAcks() {
  ackTimerDue_.reset();
  const auto now = AckClock::now();
  std::vector<SocketAckCallback> expired;
  while (!ackDeadlines_.empty() && ackDeadlines_.begin()->first <= now) {
    const auto id = ackDeadlines_.begin()->second;
    ackDeadlines_.erase(ackDeadlines_.begin());
    auto found = pendingAcks_.find(id);
    if (found == pendingAcks_.end())
      continue;
    expired.push_back(std::move(found->second.callback));
    pendingAcks_.erase(found);
  }
  armAckTimer();
  for (auto& callback : expired)
    deliverAck(std::move(callback), SocketAckResult::noAnswer(SocketAckOutcome::timedOut));
}

void SocketIoCore::sendEvent(std::string event,
                             Json items,
                             std::optional<std::chrono::duration<double>> ackTimeout,
                             SocketAckCallback callback,
                             SocketEmitCallback sent) {
  if (shutDown_)
    return;
  const auto report = [&](bool wentOut) {
    if (sent)
      schedule("An emit callback", [sent = std::move(sent), wentOut] { sent(wentOut); });
  };
  if (status() != SocketIoStatus::connected || !engine_ || !engine_->isOpen()) {
    deliver("error", Json::array({"Tried emitting when not connected"}));
    if (ackTimeout)
      deliverAck(std::move(callback), SocketAckResult::noAnswer(SocketAckOutcome::notSent));
    report(false);
    return;
  }
  if (!items.is_array())
    items = Json::array({std::move(items)});
  SocketIoPacket packet;
  packet.type = SocketIoPacketType::event;
  packet.nsp = options_.nsp;
  if (ackTimeout) {
    const int64_t id = nextAckId_++;
    packet.id = id;
    PendingAck pending{std::move(callback), std::nullopt};
    if (ackTimeout->count() > 0) {
      // Bounded so that the milliseconds fit the timer; a day is far beyond any acknowledgement.
      const auto wait = std::chrono::duration_cast<AckClock::duration>(
          std::min<std::chrono::duration<double>>(*ackTimeout, std::chrono::hours(24)));
      pending.deadline = AckClock::now() + wait;
      ackDeadlines_.emplace(*pending.deadline, id);
      armAckTimer();
    }
    pendingAcks_.emplace(id, std::move(pending));
  }
  items.insert(items.begin(), Json(std::move(event)));
  packet.data = std::move(items);
  report(sendPacket(std::move(packet)));
}

}  // namespace platform::socketio
