#include "platform/net/http_client.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <QAuthenticator>
#include <QFile>
#include <QIODevice>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "base/log/log.h"
#include "platform/net/network_thread_qt.h"
#include "platform/net/qt_network_support.h"
#include "platform/net/stream_transfer.h"

namespace platform::net {
namespace {

HttpError mapError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      return HttpError::connectionRefused;
    case QNetworkReply::RemoteHostClosedError:
      return HttpError::connectionClosed;
    case QNetworkReply::HostNotFoundError:
      return HttpError::hostNotFound;
    case QNetworkReply::TimeoutError:
      return HttpError::timeout;
    case QNetworkReply::SslHandshakeFailedError:
      return HttpError::tlsError;
    case QNetworkReply::ProxyAuthenticationRequiredError:
      return HttpError::proxyAuthenticationRequired;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
      return HttpError::proxyError;
    default:
      return HttpError::other;
  }
}

// The body of a file upload: head, the file's bytes, tail, read as Qt sends them. Random access (Qt rewinds a
// body it has to send again), unbuffered so the read position is always the device's own.
class FileBodyDevice final : public QIODevice {
 public:
  FileBodyDevice(const HttpFileBody& body, QObject* parent)
      : QIODevice(parent),
        head_(QByteArray::fromStdString(body.head)),
        tail_(QByteArray::fromStdString(body.tail)),
        file_(QString::fromStdString(body.path)) {}

  bool openBody() {
    if (!file_.open(QIODevice::ReadOnly))
      return false;
    fileSize_ = file_.size();
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  bool isSequential() const override { return false; }
  qint64 size() const override { return head_.size() + fileSize_ + tail_.size(); }
  bool seek(qint64 position) override {
    if (position < 0 || position > size())
      return false;
    offset_ = position;
    return QIODevice::seek(position);
  }
  bool atEnd() const override { return offset_ >= size(); }

 protected:
  qint64 readData(char* data, qint64 max) override {
    qint64 done = 0;
    while (done < max && offset_ < size()) {
      qint64 n = 0;
      if (offset_ < head_.size()) {
        n = std::min<qint64>(max - done, head_.size() - offset_);
        std::memcpy(data + done, head_.constData() + offset_, static_cast<size_t>(n));
      } else if (offset_ < head_.size() + fileSize_) {
        const qint64 inFile = offset_ - head_.size();
        if (file_.pos() != inFile && !file_.seek(inFile))
          return done > 0 ? done : -1;
        n = file_.read(data + done, std::min<qint64>(max - done, fileSize_ - inFile));
        if (n <= 0)
          return done > 0 ? done : -1;  // the file shrank or failed: the request fails
      } else {
        const qint64 inTail = offset_ - head_.size() - fileSize_;
        n = std::min<qint64>(max - done, tail_.size() - inTail);
        std::memcpy(data + done, tail_.constData() + inTail, static_cast<size_t>(n));
      }
      done += n;
      offset_ += n;
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray head_;
  QByteArray tail_;
  QFile file_;
  qint64 fileSize_ = 0;
  qint64 offset_ = 0;
};

class QtHttpCall final : public HttpCall, public std::enable_shared_from_this<QtHttpCall> {
 public:
  QtHttpCall(HttpRequest request, HttpCompletion completion)
      : request_(std::move(request)), completion_(std::move(completion)) {}
  ~QtHttpCall() override { closeResponseFile(); }

  void cancel() override {
    cancelled_ = true;
    NetworkThread::shared().post([self = shared_from_this()] { self->abortReply(); });
  }

  // Network thread.
  void start() {
    if (cancelled_)
      return;
    proxyRefused_ = false;
    proxyAsked_ = 0;
    if (needsProxyCheck()) {
      checkProxy();
      return;
    }
    const QUrl url(toQString(request_.url), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
      finish({HttpError::invalidRequest, "not an http(s) URL", 0, {}, {}});
      return;
    }
    QNetworkRequest qRequest(url);
    for (const auto& [name, value] : request_.headers)
      qRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    qRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (url.scheme() == "https") {
      auto ssl = makeSslConfiguration(request_.connection.tls);
      if (!ssl) {
        finish({HttpError::tlsError, ssl.error().message, 0, {}, {}});
        return;
      }
      qRequest.setSslConfiguration(*ssl);
    }

    auto& impl = NetworkThread::shared().impl();
    const auto& tls = request_.connection.tls;
    const bool ownTlsDecision =
        url.scheme() == "https" && (tls.serverCertificateCheck || !tls.verifyPeer || tls.clientCertificate ||
                                    !tls.extraTrustAnchorsPem.empty());
    QNetworkAccessManager* manager = nullptr;
    if (ownTlsDecision) {
      if (dedicatedManager_)
        dedicatedManager_->deleteLater();
      dedicatedManager_ = impl.dedicatedManager(request_.connection.proxy);
      manager = dedicatedManager_;
    } else {
      manager = impl.managerFor(request_.connection.proxy);
    }
    // A body, even an empty one, makes Qt send "Content-Length"; a GET without body goes out without it.
    if (request_.responseFile) {
      closeResponseFile();
      fileBytes_ = 0;
      responseFd_ = openResponseFile(*request_.responseFile);
      if (responseFd_ < 0) {
        finish({HttpError::invalidRequest, "the response file cannot be written", 0, {}, {}});
        return;
      }
    }
    const QByteArray verb = QByteArray::fromStdString(request_.method);
    QNetworkReply* reply = nullptr;
    if (request_.fileBody) {
      auto* device = new FileBodyDevice(*request_.fileBody, nullptr);
      if (!device->openBody()) {
        delete device;
        finish({HttpError::invalidRequest, "the file to send cannot be read", 0, {}, {}});
        return;
      }
      qRequest.setHeader(QNetworkRequest::ContentLengthHeader, device->size());
      reply = manager->sendCustomRequest(qRequest, verb, device);
      device->setParent(reply);
    } else {
      reply = request_.body.empty() && (verb == "GET" || verb == "HEAD")
                  ? manager->sendCustomRequest(qRequest, verb)
                  : manager->sendCustomRequest(qRequest, verb, QByteArray::fromStdString(request_.body));
    }
    reply_ = reply;
    auto self = shared_from_this();
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [this, self, reply] {
      if (!acceptServerCertificate(request_.connection.tls, reply->url().host(),
                                   reply->sslConfiguration().peerCertificateChain())) {
        certificateRejected_ = true;
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [this, self, reply](const QList<QSslError>& errors) {
                       if (ignoreTlsErrors(request_.connection.tls, errors))
                         reply->ignoreSslErrors();
                     });
    if (responseFd_ >= 0) {
      // A bounded read buffer holds the sender back while the file is written, instead of gathering the rest of
      // a large answer in memory.
      reply->setReadBufferSize(4 << 20);
      QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, self, reply] { drainToFile(reply); });
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, self, reply] { onFinished(reply); });
    // The proxy wants credentials. Left to Qt, an NTLM proxy is asked again and again with empty credentials
    // (none given, or after it refused the given ones). Given credentials are offered again a few times (an
    // NTLM handshake asks more than once); past that, or with none, the reply ends here and the request's own
    // handler decides.
    QObject::connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, reply,
                     [this, self, reply](const QNetworkProxy&, QAuthenticator* authenticator) {
                       if (reply->isFinished())
                         return;
                       const auto& credentials = request_.connection.proxy.credentials;
                       if (credentials && ++proxyAsked_ < 3) {
                         authenticator->setUser(toQString(credentials->user));
                         authenticator->setPassword(toQString(credentials->password));
                         return;
                       }
                       proxyRefused_ = true;
                       reply->abort();
                     });
    QTimer* idleTimer = nullptr;
    if (request_.idleTimeout.count() > 0) {
      idleTimer = new QTimer(reply);
      idleTimer->setSingleShot(true);
      QObject::connect(idleTimer, &QTimer::timeout, reply, [this, self, reply] {
        timedOut_ = true;
        reply->abort();
      });
      idleTimer->start(static_cast<int>(request_.idleTimeout.count()));
    }
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [this, self, idleTimer](qint64 sent, qint64 total) {
                       if (idleTimer)
                         idleTimer->start();
                       // Qt ends an upload with a (0, 0) that means nothing more to send, not a new count.
                       if (sent == 0 && total == 0)
                         return;
                       if (request_.uploadProgress && !cancelled_ && !finished_)
                         request_.uploadProgress(sent, total);
                     });
    if (responseFd_ < 0) {
      // Qt's own thread would read the whole answer into the reply, whatever its size: the answer is taken as
      // it arrives instead, so it is refused as soon as it passes the bound, with the reply's buffer bounded
      // too (the sender waits while it is full).
      memoryBody_.clear();
      if (request_.maxResponseBytes < static_cast<std::size_t>(INT64_MAX))
        reply->setReadBufferSize(
            std::min<qint64>(static_cast<qint64>(request_.maxResponseBytes) + 1, 4 << 20));
      QObject::connect(reply, &QNetworkReply::readyRead, reply,
                       [this, self, reply] { drainToMemory(reply); });
    }
    // An announced length above the bound ends the request before any of the body is kept.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, self, reply] {
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid() && length.toULongLong() > request_.maxResponseBytes)
        refuseLargeResponse(reply);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [this, self, idleTimer](qint64 received, qint64 total) {
                       if (idleTimer)
                         idleTimer->start();
                       if (request_.downloadProgress && !cancelled_ && !finished_)
                         request_.downloadProgress(received, total);
                     });

    if (request_.timeout.count() > 0) {
      timer_ = new QTimer(reply);
      timer_->setSingleShot(true);
      QObject::connect(timer_, &QTimer::timeout, reply, [this, self, reply] {
        timedOut_ = true;
        reply->abort();
      });
      timer_->start(static_cast<int>(request_.timeout.count()));
    }
  }

 private:
  void finishTooLarge() {
    finish({HttpError::responseTooLarge,
            "the response is larger than " + std::to_string(request_.maxResponseBytes) + " bytes",
            0,
            {},
            {}});
  }

  void refuseLargeResponse(QNetworkReply* reply) {
    if (tooLarge_)
      return;
    tooLarge_ = true;
    if (!reply->isFinished())
      reply->abort();
  }

  void abortReply() {
    if (reply_)
      reply_->abort();
  }

  void onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    reply_ = nullptr;
    if (cancelled_) {
      finish({});
      return;
    }
    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (timedOut_) {
      finish({HttpError::timeout, "request timed out", 0, {}, {}});
      return;
    }
    if (certificateRejected_) {
      finish({HttpError::serverCertificateRejected, "server certificate rejected", 0, {}, {}});
      return;
    }
    if (tooLarge_) {
      finishTooLarge();
      return;
    }
    if (error == QNetworkReply::ProxyAuthenticationRequiredError || proxyRefused_) {
      askForProxyCredentials(toStdString(reply->errorString()));
      return;
    }
    if (status.isValid()) {
      response.status = status.toInt();
      for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.emplace_back(name.toStdString(), value.toStdString());
      if (responseFd_ >= 0) {
        drainToFile(reply);
        const bool written = !responseWriteFailed_;
        closeResponseFile();
        if (tooLarge_) {
          finishTooLarge();
          return;
        }
        if (!written) {
          finish({HttpError::other, "the response could not be written to its file", 0, {}, {}});
          return;
        }
      } else {
        drainToMemory(reply);
        if (tooLarge_) {
          finishTooLarge();
          return;
        }
        response.body = std::move(memoryBody_);
      }
      finish(std::move(response));
      return;
    }
    finish({error == QNetworkReply::NoError ? HttpError::other : mapError(error),
            toStdString(reply->errorString()),
            0,
            {},
            {}});
  }

  // Qt answers an NTLM proxy by itself and, without credentials, asks it again and again instead of
  // failing. So before a request without credentials goes through an HTTP proxy that has not yet let one
  // through, the proxy is asked for a tunnel once here: a 407 goes to the request's handler at once.
  bool needsProxyCheck() const {
    const auto& proxy = request_.connection.proxy;
    if (proxy.type != ProxyType::http || proxy.credentials || !request_.connection.proxyAuthentication ||
        proxyAnswers_ > 0 || proxyChecked_)
      return false;
    const auto& open = NetworkThread::shared().impl().openProxies;
    return open.count(proxy.host + ':' + std::to_string(proxy.port)) == 0;
  }

  void checkProxy() {
    const QUrl url(toQString(request_.url), QUrl::StrictMode);
    const QString target = url.host() + ':' + QString::number(url.port(url.scheme() == "https" ? 443 : 80));
    auto* socket = new QTcpSocket(NetworkThread::shared().impl().context);
    socket->setProxy(QNetworkProxy::NoProxy);
    auto self = shared_from_this();
    auto answer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    const auto finishCheck = [this, self, socket, done](std::optional<int> status, std::string realm) {
      if (*done)
        return;
      *done = true;
      socket->abort();
      socket->deleteLater();
      if (cancelled_) {
        finish({});
        return;
      }
      const auto& proxy = request_.connection.proxy;
      const std::string key = proxy.host + ':' + std::to_string(proxy.port);
      if (status == 407) {
        if (!realm.empty())
          NetworkThread::shared().impl().lastProxyRealm[key] = realm;
        askForProxyCredentials("proxy authentication required");
        return;
      }
      if (status)
        NetworkThread::shared().impl().openProxies.insert(key);
      // Anything but a 407 (also no answer) is left to the request itself, which reports it properly.
      proxyChecked_ = true;
      start();
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, target] {
      socket->write("CONNECT " + target.toLatin1() + " HTTP/1.1\r\nHost: " + target.toLatin1() + "\r\n\r\n");
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer, finishCheck] {
      answer->append(socket->readAll());
      const int end = answer->indexOf("\r\n\r\n");
      if (end < 0 && answer->size() < 16384)
        return;
      const QList<QByteArray> lines = answer->left(end < 0 ? answer->size() : end).split('\n');
      const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
      bool ok = false;
      const int status = statusLine.value(1).toInt(&ok);
      std::string realm;
      for (const auto& line : lines) {
        const QByteArray text = line.trimmed();
        if (text.toLower().startsWith("proxy-authenticate:") && text.contains("realm=\"")) {
          const int start = text.indexOf("realm=\"") + 7;
          realm = text.mid(start, text.indexOf('"', start) - start).toStdString();
        }
      }
      finishCheck(ok ? std::optional<int>(status) : std::nullopt, realm);
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [finishCheck](QAbstractSocket::SocketError) { finishCheck(std::nullopt, {}); });
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [finishCheck] { finishCheck(std::nullopt, {}); });
    timer->start(10000);
    socket->connectToHost(toQString(request_.connection.proxy.host), request_.connection.proxy.port);
  }

  void askForProxyCredentials(std::string errorText) {
    const auto& proxy = request_.connection.proxy;
    if (!request_.connection.proxyAuthentication || proxyAnswers_ >= 2) {
      finish({HttpError::proxyAuthenticationRequired, std::move(errorText), 407, {}, {}});
      return;
    }
    ProxyChallenge challenge;
    challenge.proxyHost = proxy.host;
    challenge.proxyPort = proxy.port;
    auto& realms = NetworkThread::shared().impl().lastProxyRealm;
    if (auto found = realms.find(proxy.host + ':' + std::to_string(proxy.port)); found != realms.end())
      challenge.realm = found->second;
    challenge.previousFailureCount = proxyAnswers_;
    ++proxyAnswers_;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto self = shared_from_this();
    ProxyAuthAnswer answer = [self, answered, errorText](std::optional<ProxyCredentials> credentials) {
      if (answered->exchange(true))
        return;
      NetworkThread::shared().post([self, credentials = std::move(credentials), errorText]() mutable {
        if (self->cancelled_)
          return;
        if (!credentials) {
          self->finish({HttpError::proxyAuthenticationRequired, errorText, 407, {}, {}});
          return;
        }
        self->request_.connection.proxy.credentials = std::move(credentials);
        self->start();
      });
    };
    // A handler that throws answers "no credentials": the request ends instead of waiting for ever.
    bool asked = false;
    runOnNetworkThreadGuarded("A proxy authentication handler", [&] {
      request_.connection.proxyAuthentication(challenge, answer);
      asked = true;
    });
    if (!asked)
      answer(std::nullopt);
  }

  // Network thread: what arrived goes to the body in memory; past the bound the request ends.
  void drainToMemory(QNetworkReply* reply) {
    if (tooLarge_)
      return;
    const QByteArray chunk = reply->readAll();
    if (memoryBody_.size() + static_cast<std::size_t>(chunk.size()) > request_.maxResponseBytes) {
      refuseLargeResponse(reply);
      return;
    }
    memoryBody_.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  }

  // Network thread: what arrived goes to the response file; a failed write ends the request.
  void drainToFile(QNetworkReply* reply) {
    const QByteArray chunk = reply->readAll();
    if (responseFd_ < 0 || responseWriteFailed_ || tooLarge_)
      return;
    // Nothing past the bound goes into the file.
    const auto size = static_cast<std::size_t>(chunk.size());
    if (size > request_.maxResponseBytes - fileBytes_) {
      refuseLargeResponse(reply);
      return;
    }
    fileBytes_ += size;
    if (!writeAllTo(responseFd_, chunk.constData(), size)) {
      responseWriteFailed_ = true;
      reply->abort();
    }
  }

  void closeResponseFile() {
    if (responseFd_ >= 0)
      ::close(responseFd_);
    responseFd_ = -1;
  }

  void finish(HttpResponse response) {
    closeResponseFile();
    if (dedicatedManager_) {
      dedicatedManager_->deleteLater();
      dedicatedManager_ = nullptr;
    }
    if (finished_ || cancelled_)
      return;
    finished_ = true;
    auto completion = std::move(completion_);
    if (completion)
      runOnNetworkThreadGuarded("An HTTP completion", [&] { completion(std::move(response)); });
  }

  HttpRequest request_;
  HttpCompletion completion_;
  std::atomic<bool> cancelled_{false};
  // Network thread only.
  QPointer<QNetworkReply> reply_;
  QPointer<QNetworkAccessManager> dedicatedManager_;
  QTimer* timer_ = nullptr;
  bool timedOut_ = false;
  bool certificateRejected_ = false;
  bool tooLarge_ = false;
  std::string memoryBody_;
  bool proxyRefused_ = false;
  bool proxyChecked_ = false;
  int proxyAsked_ = 0;  // proxy challenges of the current reply that Qt handed up
  bool finished_ = false;
  int proxyAnswers_ = 0;
  int responseFd_ = -1;
  std::size_t fileBytes_ = 0;  // written to the response file
  bool responseWriteFailed_ = false;
};

}  // namespace

namespace {

class NetworkHttpClient final : public HttpClient {
 public:
  std::shared_ptr<HttpCall> send(HttpRequest request, HttpCompletion completion) override {
    return sendHttpRequest(std::move(request), std::move(completion));
  }
};

}  // namespace

std::shared_ptr<HttpClient> networkHttpClient() {
  static const auto client = std::make_shared<NetworkHttpClient>();
  return client;
}

std::shared_ptr<HttpCall> sendHttpRequest(HttpRequest request, HttpCompletion completion) {
  if (isStreamTransfer(request))
    return sendStreamTransfer(std::move(request), std::move(completion));
  auto call = std::make_shared<QtHttpCall>(std::move(request), std::move(completion));
  NetworkThread::shared().post([call] { call->start(); });
  return call;
}

}  // namespace platform::net
