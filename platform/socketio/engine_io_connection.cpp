#include "platform/socketio/engine_io_connection.h"

#include "base/log/secret_mask.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include "platform/net/network_thread.h"
#include "platform/net/qt_network_support.h"

namespace platform::socketio {
namespace {

using net::toQString;
using net::toStdString;

// Long-poll requests are held by the server up to the ping interval; allow that plus some slack.
constexpr int kPollSlackMs = 10000;
// Larger than any message this client sends (screen tiles are well below it).
constexpr quint64 kOutgoingFrameSize = 64 * 1024 * 1024;

// Frame buffers kept for reuse, and the largest frame one is kept for: a rare larger message gets a buffer of
// its own that goes when written.
constexpr std::size_t kKeptFrameBuffers = 4;
constexpr qsizetype kLargestKeptFrame = 4 * 1024 * 1024 + 14;

// The bytes of a masked frame before its payload: the length takes 7, 16 or 64 bits, and the key 4 bytes.
qsizetype binaryFrameHeaderSize(std::size_t size) {
  return (size < 126 ? 2 : size <= 0xffff ? 4 : 10) + 4;
}

// Writes the frame of one unfragmented, masked binary message (a client's frames are always masked) into `out`,
// which holds its header and `size` bytes more: the header, then the payload masked as it is copied, eight
// bytes at a time.
void writeMaskedBinaryFrame(char* out, const char* payload, std::size_t size, std::uint32_t maskingKey) {
  auto* header = reinterpret_cast<unsigned char*>(out);
  header[0] = 0x80 | 0x2;  // the final (only) frame, binary
  std::size_t at = 2;
  if (size < 126) {
    header[1] = static_cast<unsigned char>(0x80 | size);
  } else if (size <= 0xffff) {
    header[1] = 0x80 | 126;
    header[2] = static_cast<unsigned char>(size >> 8);
    header[3] = static_cast<unsigned char>(size);
    at = 4;
  } else {
    header[1] = 0x80 | 127;
    for (int i = 0; i < 8; ++i)
      header[2 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(size) >> (56 - 8 * i));
    at = 10;
  }
  unsigned char key[4];
  for (int i = 0; i < 4; ++i)
    key[i] = static_cast<unsigned char>(maskingKey >> (24 - 8 * i));
  std::memcpy(header + at, key, 4);
  char* masked = out + at + 4;
  // The key repeated over eight bytes in memory order: every eight-byte step starts at a multiple of four.
  unsigned char keys[8];
  for (int i = 0; i < 8; ++i)
    keys[i] = key[i % 4];
  std::uint64_t wideKey = 0;
  std::memcpy(&wideKey, keys, 8);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, payload + i, 8);
    word ^= wideKey;
    std::memcpy(masked + i, &word, 8);
  }
  for (; i < size; ++i)
    masked[i] = static_cast<char>(payload[i] ^ static_cast<char>(key[i % 4]));
}

QSslSocket* findTlsSocketChild(QWebSocket& socket) {
  return socket.findChild<QSslSocket*>();
}

TlsSocketFinder tlsSocketFinder = &findTlsSocketChild;

// A binary event of hundreds of kilobytes passes through buffers of its own size: its attachment, the masked
// frame when no kept one fits, Qt's socket buffers. Freed, glibc would give that memory back to the kernel
// after each message (it trims the top of a heap once 128 KiB are free there), and the next message would
// fault the same pages in again: most of the client's CPU per byte sent. Freed memory at the top of a heap is
// kept for reuse up to 64 MiB instead. The setting is the process's: a heap may hold up to that much more than
// its threads use at a time.
void keepFreedMemoryForReuse() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 64 << 20); });
#endif
}

}  // namespace

void setTlsSocketFinderForTesting(TlsSocketFinder finder) {
  tlsSocketFinder = finder ? finder : &findTlsSocketChild;
}

EngineIoConnection::EngineIoConnection(EngineIoConfig config, EngineIoListener listener)
    : config_(std::move(config)),
      listener_(std::move(listener)),
      alive_(std::make_shared<EngineIoConnection*>(this)) {
  keepFreedMemoryForReuse();
}

EngineIoConnection::~EngineIoConnection() {
  teardown();
}

void EngineIoConnection::log(LogLevel level, std::string text) const {
  if (listener_.log)
    listener_.log(level, masked(std::move(text)));
}

std::string EngineIoConnection::masked(std::string text) const {
  if (sid_.empty())
    return text;
  const std::string mask = platform::maskSecret(sid_);
  for (size_t at = text.find(sid_); at != std::string::npos; at = text.find(sid_, at + mask.size()))
    text.replace(at, sid_.size(), mask);
  return text;
}

std::string EngineIoConnection::baseUrl(const std::string& scheme, bool withSid) const {
  QUrl url(toQString(config_.url));
  url.setScheme(toQString(scheme));
  QString path = toQString(config_.path);
  if (!path.startsWith('/'))
    path.prepend('/');
  if (!path.endsWith('/'))
    path.append('/');
  url.setPath(path);
  QUrlQuery query;
  for (const auto& [name, value] : config_.query)
    query.addQueryItem(QUrl::toPercentEncoding(toQString(name)), QUrl::toPercentEncoding(toQString(value)));
  query.addQueryItem("EIO", "4");
  query.addQueryItem("transport", scheme.rfind("ws", 0) == 0 ? "websocket" : "polling");
  if (withSid && !sid_.empty())
    query.addQueryItem("sid", QUrl::toPercentEncoding(toQString(sid_)));
  url.setQuery(query);
  return toStdString(url.toString(QUrl::FullyEncoded));
}

net::HttpRequest EngineIoConnection::httpRequest(std::string method,
                                                 std::string url,
                                                 std::string body) const {
  net::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = std::move(body);
  request.headers = config_.extraHeaders;
  if (request.method == "POST")
    request.headers.emplace_back("Content-Type", "text/plain;charset=UTF-8");
  request.connection = config_.connection;
  request.connection.proxyAuthentication = const_cast<EngineIoConnection*>(this)->proxyAuthHandler();
  return request;
}

net::ProxyAuthHandler EngineIoConnection::proxyAuthHandler() {
  if (!config_.connection.proxyAuthentication)
    return {};
  std::weak_ptr<EngineIoConnection*> weak = alive_;
  auto handler = config_.connection.proxyAuthentication;
  return [weak, handler](const net::ProxyChallenge& challenge, net::ProxyAuthAnswer answer) {
    handler(challenge, [weak, answer](std::optional<net::ProxyCredentials> credentials) {
      if (credentials) {
        // Kept for every later request of this connection (and handed up for later connections); posted
        // before the retry that `answer` posts, so the retry already finds them.
        net::NetworkThread::shared().post([weak, credentials] {
          if (auto alive = weak.lock()) {
            auto* self = *alive;
            self->config_.connection.proxy.credentials = credentials;
            if (self->listener_.proxyCredentialsAccepted)
              self->listener_.proxyCredentialsAccepted(*credentials);
          }
        });
      }
      answer(std::move(credentials));
    });
  };
}

void EngineIoConnection::open() {
  if (state_ != State::idle)
    return;
  state_ = State::opening;
  connectTimer_ = new QTimer(this);
  connectTimer_->setSingleShot(true);
  connect(connectTimer_, &QTimer::timeout, this, [this] { fail("connect timeout", EngineIoEnd::lost); });
  connectTimer_->start(config_.connectTimeoutMs);
  if (config_.forceWebsockets)
    openWebSocket(false);
  else
    openPolling();
}

std::string EngineIoConnection::pollingUrl(bool withSid) const {
  return baseUrl(config_.url.rfind("https", 0) == 0 ? "https" : "http", withSid);
}

void EngineIoConnection::sendPolling(net::HttpRequest request,
                                     std::chrono::milliseconds timeout,
                                     std::shared_ptr<net::HttpCall> EngineIoConnection::*call,
                                     State expected,
                                     std::function<void(EngineIoConnection*, net::HttpResponse)> onAnswer) {
  std::weak_ptr<EngineIoConnection*> weak = alive_;
  request.timeout = timeout;
  this->*call = net::sendHttpRequest(
      std::move(request), [weak, call, expected, onAnswer = std::move(onAnswer)](net::HttpResponse response) {
        auto alive = weak.lock();
        if (!alive)
          return;
        auto* self = *alive;
        (self->*call).reset();
        if (self->state_ != expected)
          return;
        onAnswer(self, std::move(response));
      });
}

void EngineIoConnection::openPolling() {
  auto onAnswer = [](EngineIoConnection* self, net::HttpResponse response) {
    if (response.error == net::HttpError::responseTooLarge) {
      self->fail("the handshake answer is larger than " +
                     std::to_string(self->config_.maxIncomingMessageBytes) + " bytes",
                 EngineIoEnd::protocolFailure);
      return;
    }
    if (!response.ok()) {
      self->fail(response.errorText.empty() ? "connection failed" : response.errorText, EngineIoEnd::lost);
      return;
    }
    if (response.status != 200) {
      self->fail("handshake refused with HTTP status " + std::to_string(response.status), EngineIoEnd::lost);
      return;
    }
    auto decoded = decodeEngineIoPayload(response.body);
    if (decoded.packets.empty() || decoded.packets[0].type != EngineIoPacketType::open) {
      self->fail("handshake answer is no open packet", EngineIoEnd::lost);
      return;
    }
    self->handleOpenPacket(decoded.packets[0].data);
    for (size_t i = 1; i < decoded.packets.size() && self->state_ == State::open; ++i)
      self->handlePacket(decoded.packets[i]);
  };
  auto handshake = httpRequest("GET", pollingUrl(false), {});
  handshake.maxResponseBytes = config_.maxIncomingMessageBytes;
  sendPolling(std::move(handshake), std::chrono::milliseconds(config_.connectTimeoutMs),
              &EngineIoConnection::pollCall_, State::opening, std::move(onAnswer));
}

void EngineIoConnection::handleOpenPacket(const std::string& data) {
  const auto json = nlohmann::json::parse(data, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("sid") || !json["sid"].is_string()) {
    fail("handshake answer has no session id", EngineIoEnd::lost);
    return;
  }
  sid_ = json["sid"].get<std::string>();
  upgrades_.clear();
  if (json.contains("upgrades") && json["upgrades"].is_array())
    for (const auto& upgrade : json["upgrades"])
      if (upgrade.is_string())
        upgrades_.push_back(upgrade.get<std::string>());
  // Bounded so that a server's outlandish values can neither overflow the liveness timer's sum nor switch it
  // off: an hour each is far beyond any real heartbeat.
  constexpr int64_t kMaximumPingMs = 3'600'000;
  auto pingValue = [&](const char* name, int current) {
    if (!json.contains(name) || !json[name].is_number_integer())
      return current;
    return static_cast<int>(std::clamp<int64_t>(json[name].get<int64_t>(), 1, kMaximumPingMs));
  };
  pingIntervalMs_ = pingValue("pingInterval", pingIntervalMs_);
  pingTimeoutMs_ = pingValue("pingTimeout", pingTimeoutMs_);
  if (json.contains("maxPayload") && json["maxPayload"].is_number_unsigned())
    maxPayload_ = std::max<size_t>(1024, json["maxPayload"].get<size_t>());
  state_ = State::open;
  if (connectTimer_)
    connectTimer_->stop();
  armPingTimer();
  log(LogLevel::debug, "Engine open, sid " + platform::maskSecret(sid_) + ", transport " + transportName());
  std::weak_ptr<EngineIoConnection*> weak = alive_;
  if (listener_.opened)
    listener_.opened();
  if (!weak.lock() || state_ != State::open)
    return;
  if (!websocketActive_) {
    poll();
    flush();
    const bool canUpgrade = std::find(upgrades_.begin(), upgrades_.end(), "websocket") != upgrades_.end();
    if (config_.allowUpgrade && canUpgrade)
      openWebSocket(true);
  }
}

void EngineIoConnection::handlePacket(const EngineIoPacket& packet) {
  armPingTimer();
  switch (packet.type) {
    case EngineIoPacketType::ping:
      writeQueue_.push_back({EngineIoPacketType::pong, false, packet.data});
      flush();
      break;
    case EngineIoPacketType::close:
      fail("server close", EngineIoEnd::closedByServer);
      break;
    case EngineIoPacketType::message:
      if (packet.binary) {
        if (listener_.binaryMessage)
          listener_.binaryMessage(std::vector<uint8_t>(packet.data.begin(), packet.data.end()));
      } else if (listener_.message) {
        listener_.message(packet.data);
      }
      break;
    case EngineIoPacketType::open:
    case EngineIoPacketType::pong:
    case EngineIoPacketType::upgrade:
    case EngineIoPacketType::noop:
      break;
  }
}

void EngineIoConnection::poll() {
  if (state_ != State::open || websocketActive_ || upgrading_ || pollCall_)
    return;
  auto onAnswer = [](EngineIoConnection* self, net::HttpResponse response) {
    std::weak_ptr<EngineIoConnection*> weak = self->alive_;
    if (response.error == net::HttpError::responseTooLarge) {
      self->fail("a long-polling answer is larger than " +
                     std::to_string(self->config_.maxIncomingMessageBytes) + " bytes",
                 EngineIoEnd::protocolFailure);
      return;
    }
    // A poll that ends without an answer (the server went away, the network changed) loses the connection;
    // only a close packet from the server ends it.
    if (!response.ok()) {
      self->fail("transport error: " + response.errorText, EngineIoEnd::lost);
      return;
    }
    if (response.status != 200) {
      self->fail("transport error: HTTP status " + std::to_string(response.status), EngineIoEnd::lost);
      return;
    }
    auto decoded = decodeEngineIoPayload(response.body);
    for (const auto& error : decoded.errors)
      self->log(LogLevel::error, "Dropped a malformed Engine.IO packet: " + error);
    for (const auto& packet : decoded.packets) {
      if (!weak.lock() || self->state_ != State::open)
        return;
      self->handlePacket(packet);
    }
    if (self->state_ != State::open)
      return;
    if (self->upgrading_)
      self->finishUpgradeIfIdle();
    else
      self->poll();
  };
  auto request = httpRequest("GET", pollingUrl(true), {});
  request.maxResponseBytes = config_.maxIncomingMessageBytes;
  sendPolling(std::move(request), std::chrono::milliseconds(pingIntervalMs_ + pingTimeoutMs_ + kPollSlackMs),
              &EngineIoConnection::pollCall_, State::open, std::move(onAnswer));
}

void EngineIoConnection::send(std::string text) {
  writeQueue_.push_back({EngineIoPacketType::message, false, std::move(text)});
  flush();
  noteUnsent();
}

void EngineIoConnection::sendBinary(std::vector<uint8_t> bytes) {
  if (state_ == State::open && websocketActive_ && webSocket_ && writeQueue_.empty()) {
    // Straight into the frame, which is done with our bytes when it returns.
    sendWebSocketBinary(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    noteUnsent();
    return;
  }
  writeQueue_.push_back({EngineIoPacketType::message, true, std::string(bytes.begin(), bytes.end())});
  flush();
  noteUnsent();
}

void EngineIoConnection::sendWebSocketBinary(const char* data, std::size_t size) {
  QTcpSocket* transport = webSocketTransport_.data();
  if (transport == nullptr || transport->state() != QAbstractSocket::ConnectedState ||
      size > kOutgoingFrameSize) {
    // The WebSocket's own send: it copies the message to mask it, and the socket copies that again.
    webSocket_->sendBinaryMessage(QByteArray::fromRawData(data, static_cast<qsizetype>(size)));
    return;
  }
  // The frame is written whole in one call, so whatever the WebSocket itself writes (a pong, a close) goes
  // before or after it, never into it.
  const qsizetype frameSize = binaryFrameHeaderSize(size) + static_cast<qsizetype>(size);
  QByteArray* frame = nullptr;
  for (auto& buffer : frameBuffers_) {
    // One the socket still holds is shared; writing into it would copy it first.
    if (buffer.isDetached() && buffer.capacity() >= frameSize) {
      frame = &buffer;
      break;
    }
  }
  QByteArray ownBuffer;
  if (frame == nullptr && frameSize <= kLargestKeptFrame) {
    for (auto& buffer : frameBuffers_) {
      if (buffer.isDetached()) {
        frame = &buffer;
        break;
      }
    }
    if (frame == nullptr && frameBuffers_.size() < kKeptFrameBuffers)
      frame = &frameBuffers_.emplace_back();
  }
  if (frame == nullptr)
    frame = &ownBuffer;
  if (frame->capacity() < frameSize)
    *frame = QByteArray(frameSize, Qt::Uninitialized);
  else
    frame->resize(frameSize);
  writeMaskedBinaryFrame(frame->data(), data, size, QRandomGenerator::global()->generate());
  // Written as a QByteArray, the socket keeps a reference to the frame's bytes until they are out rather
  // than a copy of them.
  transport->write(*frame);
}

void EngineIoConnection::noteUnsent() {
  if (!config_.unsentBytes)
    return;
  std::size_t unsent = postBytes_;
  for (const auto& packet : writeQueue_)
    unsent += packet.data.size();
  if (webSocket_)
    unsent += static_cast<std::size_t>(std::max<qint64>(0, webSocket_->bytesToWrite()));
  config_.unsentBytes->store(unsent);
}

void EngineIoConnection::flush() {
  if (state_ != State::open || writeQueue_.empty())
    return;
  if (websocketActive_) {
    if (!webSocket_)
      return;
    for (const auto& packet : writeQueue_) {
      if (packet.binary)
        sendWebSocketBinary(packet.data.data(), packet.data.size());
      else
        webSocket_->sendTextMessage(toQString(encodeEngineIoPacket(packet)));
    }
    writeQueue_.clear();
    return;
  }
  if (upgrading_ || postCall_)
    return;
  // As many packets as fit in the server's limit, and always at least one.
  std::vector<EngineIoPacket> batch;
  size_t size = 0;
  size_t taken = 0;
  for (; taken < writeQueue_.size(); ++taken) {
    const size_t packetSize = writeQueue_[taken].data.size() * (writeQueue_[taken].binary ? 4 : 3) / 3 + 2;
    if (taken > 0 && size + packetSize > maxPayload_)
      break;
    size += packetSize;
    batch.push_back(std::move(writeQueue_[taken]));
  }
  writeQueue_.erase(writeQueue_.begin(), writeQueue_.begin() + static_cast<std::ptrdiff_t>(taken));
  auto onAnswer = [](EngineIoConnection* self, net::HttpResponse response) {
    self->postBytes_ = 0;
    self->noteUnsent();
    if (response.error == net::HttpError::responseTooLarge) {
      self->fail("the answer to a long-polling write is larger than " +
                     std::to_string(self->config_.maxIncomingMessageBytes) + " bytes",
                 EngineIoEnd::protocolFailure);
      return;
    }
    if (!response.ok() || response.status != 200) {
      self->fail("transport error on write", EngineIoEnd::lost);
      return;
    }
    if (self->upgrading_)
      self->finishUpgradeIfIdle();
    else
      self->flush();
  };
  auto request = httpRequest("POST", pollingUrl(true), encodeEngineIoPayload(batch));
  request.maxResponseBytes = config_.maxIncomingMessageBytes;
  postBytes_ = request.body.size();
  sendPolling(std::move(request), std::chrono::milliseconds(config_.connectTimeoutMs),
              &EngineIoConnection::postCall_, State::open, std::move(onAnswer));
}

void EngineIoConnection::openWebSocket(bool probe) {
  if (webSocket_) {
    webSocket_->disconnect(this);
    webSocket_->abort();
    webSocket_->deleteLater();
  }
  probing_ = probe;
  const bool secure = config_.url.rfind("https", 0) == 0;
  const std::string url = baseUrl(secure ? "wss" : "ws", probe);
  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  // One frame per message: the peer then has no fragments to join.
  socket->setOutgoingFrameSize(std::min<quint64>(QWebSocket::maxOutgoingFrameSize(), kOutgoingFrameSize));
  // Qt would take frames and messages of about 2 GiB; a larger one than allowed ends the socket as soon as its
  // header says so (close code 1009), before its bytes are gathered.
  socket->setMaxAllowedIncomingFrameSize(config_.maxIncomingMessageBytes);
  socket->setMaxAllowedIncomingMessageSize(config_.maxIncomingMessageBytes);
  webSocketErrored_ = false;
  webSocketEnded_ = false;
  webSocket_ = socket;
  webSocketTransport_ = nullptr;
  socket->setProxy(net::toQNetworkProxy(config_.connection.proxy));
  if (secure) {
    auto ssl = net::makeSslConfiguration(config_.connection.tls);
    if (!ssl) {
      if (probe)
        dropProbe(ssl.error().message);
      else
        fail(ssl.error().message, EngineIoEnd::lost);
      return;
    }
    socket->setSslConfiguration(*ssl);
  }
  QNetworkRequest request(QUrl(toQString(url)));
  for (const auto& [name, value] : config_.extraHeaders)
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

  auto realm = std::make_shared<std::string>();
  connect(socket, &QWebSocket::proxyAuthenticationRequired, this,
          [realm](const QNetworkProxy&, QAuthenticator* authenticator) {
            *realm = toStdString(authenticator->realm());
          });
  connect(socket, &QWebSocket::connected, this, [this] { onWebSocketConnected(); });
  connect(socket, &QWebSocket::textMessageReceived, this,
          [this](const QString& text) { onWebSocketText(text); });
  connect(socket, &QWebSocket::binaryMessageReceived, this,
          [this](const QByteArray& bytes) { onWebSocketBinary(bytes); });
  connect(socket, &QWebSocket::sslErrors, this, [this, socket](const QList<QSslError>& errors) {
    if (!config_.connection.tls.verifyPeer) {
      socket->ignoreSslErrors();
      return;
    }
    for (const auto& error : errors)
      log(LogLevel::warning, "TLS error: " + toStdString(error.errorString()));
  });
  connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this, socket](QAbstractSocket::SocketError error) {
            webSocketErrored_ = true;
            log(LogLevel::debug, "WebSocket error " + std::to_string(static_cast<int>(error)) + ": " +
                                     toStdString(socket->errorString()));
            // A WebSocket whose opening handshake is refused may report only this error and never close
            // (a probe, or the connection itself before it is open); it is handled once control is back in
            // the event loop, never inside the socket's own signal.
            if (probing_ || state_ == State::opening) {
              QPointer<QWebSocket> guard(socket);
              QMetaObject::invokeMethod(
                  this,
                  [this, guard] {
                    if (guard && guard == webSocket_ && (probing_ || state_ == State::opening))
                      onWebSocketError();
                  },
                  Qt::QueuedConnection);
            }
          });
  webSocketRealm_ = realm;
  connect(socket, &QWebSocket::disconnected, this, [this] { onWebSocketDisconnected(); });
  connect(socket, &QWebSocket::bytesWritten, this, [this] { noteUnsent(); });
  socket->open(request);
  if (secure) {
    // The TLS socket under the WebSocket: the caller's certificate check runs when its handshake is done.
    if (auto* tls = tlsSocketFinder(*socket)) {
      connect(
          tls, &QSslSocket::encrypted, this,
          [this, tls] {
            // Aborting the TLS socket itself drops the buffered handshake request unsent.
            if (!net::acceptServerCertificate(config_.connection.tls, tls->peerName(),
                                              tls->peerCertificateChain()))
              tls->abort();
          },
          Qt::DirectConnection);
    } else if (config_.connection.tls.serverCertificateCheck) {
      // Going on would trust a server that the check never saw.
      const std::string why = "TLS socket of the WebSocket not found; the certificate check cannot run";
      log(LogLevel::error, why);
      if (probe)
        dropProbe(why);
      else
        fail(why, EngineIoEnd::lost);
    }
  }
}

void EngineIoConnection::onWebSocketConnected() {
  // The socket the WebSocket writes its frames to, its direct child; what it writes there is counted as unsent
  // until written.
  webSocketTransport_ = webSocket_->findChild<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly);
  if (webSocketTransport_)
    connect(webSocketTransport_, &QTcpSocket::bytesWritten, this, [this] { noteUnsent(); });
  else
    log(LogLevel::debug, "The WebSocket's socket is out of reach: binary messages go through its own send");
  if (probing_) {
    webSocket_->sendTextMessage("2probe");
    return;
  }
  log(LogLevel::debug, "WebSocket connected");
  websocketActive_ = true;
}

void EngineIoConnection::onWebSocketText(const QString& text) {
  const std::string utf8 = toStdString(text);
  auto packet = decodeEngineIoPacket(utf8);
  if (!packet) {
    log(LogLevel::error, "Dropped a malformed Engine.IO packet '" + utf8.substr(0, 32) + "'");
    return;
  }
  if (probing_) {
    if (packet->type == EngineIoPacketType::pong && packet->data == "probe" && !upgrading_) {
      upgrading_ = true;
      finishUpgradeIfIdle();
    }
    return;
  }
  if (state_ == State::opening && websocketActive_) {
    if (packet->type != EngineIoPacketType::open) {
      fail("handshake answer is no open packet", EngineIoEnd::lost);
      return;
    }
    handleOpenPacket(packet->data);
    return;
  }
  if (state_ == State::open && websocketActive_)
    handlePacket(*packet);
}

void EngineIoConnection::onWebSocketBinary(const QByteArray& bytes) {
  if (state_ != State::open || !websocketActive_ || probing_)
    return;
  // A binary frame is always a message: its bytes go up in one copy.
  armPingTimer();
  if (listener_.binaryMessage)
    listener_.binaryMessage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void EngineIoConnection::finishUpgradeIfIdle() {
  if (!upgrading_ || pollCall_ || postCall_ || state_ != State::open || !webSocket_)
    return;
  webSocket_->sendTextMessage("5");
  upgrading_ = false;
  probing_ = false;
  websocketActive_ = true;
  log(LogLevel::debug, "Upgraded to WebSocket");
  flush();
  if (listener_.upgraded)
    listener_.upgraded();
}

void EngineIoConnection::dropProbe(const std::string& why) {
  log(LogLevel::info, "WebSocket upgrade not possible, staying on long-polling: " + why);
  if (webSocket_) {
    webSocket_->disconnect(this);
    webSocket_->abort();
    webSocket_->deleteLater();
  }
  probing_ = false;
  upgrading_ = false;
  poll();
  flush();
}

bool EngineIoConnection::askForWebSocketProxyCredentials() {
  if (!webSocket_ || webSocket_->error() != QAbstractSocket::ProxyAuthenticationRequiredError ||
      webSocketProxyRetried_ || !config_.connection.proxyAuthentication)
    return false;
  // Asked once per connection; while the answer is awaited nothing is reported.
  webSocketProxyRetried_ = true;
  const bool probe = probing_;
  webSocket_->disconnect(this);
  net::ProxyChallenge challenge;
  challenge.proxyHost = config_.connection.proxy.host;
  challenge.proxyPort = config_.connection.proxy.port;
  if (webSocketRealm_)
    challenge.realm = *webSocketRealm_;
  std::weak_ptr<EngineIoConnection*> weak = alive_;
  proxyAuthHandler()(challenge, [weak, probe](std::optional<net::ProxyCredentials> credentials) {
    net::NetworkThread::shared().post([weak, probe, credentials] {
      auto alive = weak.lock();
      if (!alive)
        return;
      auto* self = *alive;
      if (self->state_ == State::closed)
        return;
      if (!credentials) {
        if (probe)
          self->dropProbe("proxy authentication refused");
        else
          self->fail("proxy authentication refused", EngineIoEnd::lost);
        return;
      }
      self->openWebSocket(probe);
    });
  });
  return true;
}

void EngineIoConnection::onWebSocketError() {
  onWebSocketDisconnected();
}

void EngineIoConnection::onWebSocketDisconnected() {
  if (!webSocket_ || webSocketEnded_)
    return;
  webSocketEnded_ = true;
  if (askForWebSocketProxyCredentials())
    return;
  if (probing_) {
    dropProbe(toStdString(webSocket_->errorString()));
    return;
  }
  const auto code = webSocket_->closeCode();
  const QString closeReason = webSocket_->closeReason();
  log(LogLevel::debug, "WebSocket closed with code " + std::to_string(static_cast<int>(code)));
  if (code == QWebSocketProtocol::CloseCodeTooMuchData) {
    // Qt ends the socket with "too much data" when an incoming frame or message passes the limit, before
    // reading it, with a reason of its own: that refusal is this client's, and the server would only send the
    // same again.
    if (closeReason == QCoreApplication::translate("QWebSocketFrame", "Maximum framesize exceeded.") ||
        closeReason ==
            QCoreApplication::translate("QWebSocketDataProcessor", "Received message is too big.")) {
      fail("a WebSocket message is larger than " + std::to_string(config_.maxIncomingMessageBytes) + " bytes",
           EngineIoEnd::protocolFailure);
      return;
    }
    // The same code from the server is its refusal of a message this client sent it: the server's close of
    // the transport, a lost connection like any other (the message is not sent again).
    std::string reason = "the server refused a message sent to it as too large (WebSocket close 1009)";
    if (!closeReason.isEmpty())
      reason += ": " + toStdString(closeReason.left(200));
    log(LogLevel::warning, reason);
    fail(std::move(reason), EngineIoEnd::lost);
    return;
  }
  const std::string error = toStdString(webSocket_->errorString());
  if (state_ == State::opening) {
    fail(error.empty() ? "connection failed" : error, EngineIoEnd::lost);
    return;
  }
  // Whether cut (an error and no close frame) or closed by the server's WebSocket layer without an Engine.IO
  // close packet (a server that shuts down), the connection is lost: the next one may well be taken.
  fail(webSocketErrored_ ? "transport error: " + error : "transport close", EngineIoEnd::lost);
}

void EngineIoConnection::armPingTimer() {
  if (!pingTimer_) {
    pingTimer_ = new QTimer(this);
    pingTimer_->setSingleShot(true);
    connect(pingTimer_, &QTimer::timeout, this, [this] { fail("ping timeout", EngineIoEnd::lost); });
  }
  pingTimer_->start(pingIntervalMs_ + pingTimeoutMs_);
}

void EngineIoConnection::fail(std::string reason, EngineIoEnd end) {
  if (state_ == State::closed)
    return;
  state_ = State::closed;
  teardown();
  reason = masked(std::move(reason));
  log(LogLevel::info, "Engine closed: " + reason);
  auto closed = listener_.closed;
  if (closed)
    closed(std::move(reason), end);
}

void EngineIoConnection::close() {
  if (state_ == State::open) {
    if (websocketActive_ && webSocket_) {
      webSocket_->sendTextMessage("1");
      webSocket_->flush();
    } else {
      // Fire and forget: the server drops the session on this packet.
      net::sendHttpRequest(httpRequest("POST", pollingUrl(true), "1"), [](net::HttpResponse) {});
    }
  }
  state_ = State::closed;
  teardown();
}

void EngineIoConnection::teardown() {
  if (pollCall_)
    pollCall_->cancel();
  if (postCall_)
    postCall_->cancel();
  pollCall_.reset();
  postCall_.reset();
  if (webSocketTransport_)
    webSocketTransport_->disconnect(this);
  if (webSocket_) {
    webSocket_->disconnect(this);
    // Closed only while it is up: a socket that is ending (this may run inside its own signals) is left
    // alone.
    if (webSocket_->state() == QAbstractSocket::ConnectedState)
      webSocket_->close();
    webSocket_->deleteLater();
    webSocket_ = nullptr;
  }
  webSocketTransport_ = nullptr;
  if (pingTimer_)
    pingTimer_->stop();
  if (connectTimer_)
    connectTimer_->stop();
  writeQueue_.clear();
  postBytes_ = 0;
  noteUnsent();
}

}  // namespace platform::socketio
