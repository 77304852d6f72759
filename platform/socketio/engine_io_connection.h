#pragma once

// One Engine.IO v4 connection: long-polling with upgrade to WebSocket, or WebSocket alone; heartbeats
// answered here, on the network thread. Network thread only; not used above the platform layer (it holds Qt
// objects).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include "base/log/log.h"
#include "platform/net/http_client.h"
#include "platform/socketio/engine_io_packet.h"

class QSslSocket;
class QTcpSocket;
class QTimer;
class QWebSocket;

namespace platform::socketio {

// Finds the TLS socket that Qt creates inside a WebSocket, where the certificate check hooks in. Tests
// replace it to play a Qt version that hides the socket; nullptr restores the default.
using TlsSocketFinder = QSslSocket* (*)(QWebSocket& socket);
void setTlsSocketFinderForTesting(TlsSocketFinder finder);

// How a connection ended, which decides whether it is tried again.
enum class EngineIoEnd {
  // It never opened, or its transport ended without a close from the server: cut, reset, a WebSocket closed
  // without an Engine.IO close, a missed heartbeat, a failed request. The connection is lost, not ended.
  lost,
  // The server closed it in order, with an Engine.IO close packet.
  closedByServer,
  // The server broke the protocol in a way a new connection would meet again (a message larger than
  // `maxIncomingMessageBytes`).
  protocolFailure,
};

// The most a single incoming message (and a long-polling answer, which carries several) may hold unless the
// configuration says otherwise. Far above anything a session sends this way; a larger one is refused before
// it is read whole.
inline constexpr std::size_t kDefaultMaxIncomingMessageBytes = 8u << 20;

struct EngineIoConfig {
  std::string url;  // http(s)://host[:port]
  std::string path = "/socket.io/";
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> extraHeaders;
  bool forceWebsockets = false;
  bool allowUpgrade = true;
  int connectTimeoutMs = 20000;
  std::size_t maxIncomingMessageBytes = kDefaultMaxIncomingMessageBytes;
  net::ConnectionOptions connection;
  // When set, kept up to date with the bytes this connection was given and has not written to the network
  // yet (any thread may read it).
  std::shared_ptr<std::atomic<std::size_t>> unsentBytes;
};

// What the connection reports. Called on the network thread; none of them is called after `close()`.
struct EngineIoListener {
  std::function<void()> opened;
  // Long-polling handed over to the WebSocket.
  std::function<void()> upgraded;
  std::function<void(std::string text)> message;
  std::function<void(std::vector<uint8_t> bytes)> binaryMessage;
  // The connection ended (or never opened), and how.
  std::function<void(std::string reason, EngineIoEnd end)> closed;
  // Credentials that the proxy accepted after a challenge, to be kept for later connections.
  std::function<void(net::ProxyCredentials credentials)> proxyCredentialsAccepted;
  std::function<void(LogLevel level, std::string text)> log;
};

class EngineIoConnection final : public QObject {
  Q_OBJECT

 public:
  EngineIoConnection(EngineIoConfig config, EngineIoListener listener);
  ~EngineIoConnection() override;

  void open();
  // Sends a close packet when open, ends every transport and reports nothing more.
  void close();
  void send(std::string text);
  void sendBinary(std::vector<uint8_t> bytes);

  bool isOpen() const { return state_ == State::open; }
  const std::string& sid() const { return sid_; }
  std::string transportName() const { return websocketActive_ ? "websocket" : "polling"; }

 private:
  enum class State { idle, opening, open, closed };

  std::string baseUrl(const std::string& scheme, bool withSid) const;
  // The long-polling URL, over TLS when the configured URL is.
  std::string pollingUrl(bool withSid) const;
  // Sends a long-polling request (kept in `call` until answered). `onAnswer` gets the answer only while this
  // connection lives and is still in the `expected` state; `call` is cleared before it runs.
  void sendPolling(net::HttpRequest request,
                   std::chrono::milliseconds timeout,
                   std::shared_ptr<net::HttpCall> EngineIoConnection::*call,
                   State expected,
                   std::function<void(EngineIoConnection*, net::HttpResponse)> onAnswer);
  void openPolling();
  void openWebSocket(bool probe);
  void handleOpenPacket(const std::string& data);
  void handlePacket(const EngineIoPacket& packet);
  void poll();
  void flush();
  void finishUpgradeIfIdle();
  void onWebSocketConnected();
  // Sends one binary message over the WebSocket as a single frame.
  void sendWebSocketBinary(const char* data, std::size_t size);
  void onWebSocketText(const QString& text);
  void onWebSocketBinary(const QByteArray& bytes);
  void onWebSocketDisconnected();
  void onWebSocketError();
  bool askForWebSocketProxyCredentials();
  void dropProbe(const std::string& why);
  void armPingTimer();
  void fail(std::string reason, EngineIoEnd end);
  void teardown();
  // Publishes the bytes still waiting here and in the transport to `config_.unsentBytes`.
  void noteUnsent();
  net::HttpRequest httpRequest(std::string method, std::string url, std::string body) const;
  net::ProxyAuthHandler proxyAuthHandler();
  void log(LogLevel level, std::string text) const;
  // The text with the session id masked: on long-polling the id is all it takes to act as this connection,
  // and Qt's error texts carry the request URL.
  std::string masked(std::string text) const;

  EngineIoConfig config_;
  EngineIoListener listener_;
  State state_ = State::idle;
  std::string sid_;
  std::vector<std::string> upgrades_;
  int pingIntervalMs_ = 25000;
  int pingTimeoutMs_ = 20000;
  size_t maxPayload_ = 1000000;

  std::shared_ptr<net::HttpCall> pollCall_;
  std::shared_ptr<net::HttpCall> postCall_;
  std::vector<EngineIoPacket> writeQueue_;
  std::size_t postBytes_ = 0;  // the body of the long-polling write on its way

  QPointer<QWebSocket> webSocket_;
  // The TCP (or TLS) socket under `webSocket_` once it is connected, where binary frames are written whole;
  // null where Qt keeps it out of reach, and binary messages then go through the WebSocket's own send.
  QPointer<QTcpSocket> webSocketTransport_;
  // Frames are built in these and handed to the socket by reference; one is reused once the socket has
  // written it out, so a steady stream of messages neither allocates nor touches fresh pages per message.
  std::vector<QByteArray> frameBuffers_;
  bool websocketActive_ = false;  // the WebSocket carries the connection (after upgrade, or forced)
  bool probing_ = false;          // a probe WebSocket is being tried
  bool upgrading_ = false;        // probe answered: polling winds down, then the upgrade packet goes out
  bool webSocketProxyRetried_ = false;
  bool webSocketErrored_ = false;
  bool webSocketEnded_ = false;  // the end of the current WebSocket has been handled
  std::shared_ptr<std::string> webSocketRealm_;
  QTimer* pingTimer_ = nullptr;
  QTimer* connectTimer_ = nullptr;
  // Lets callbacks from the HTTP layer find out that this object has gone.
  std::shared_ptr<EngineIoConnection*> alive_;
};

}  // namespace platform::socketio
