#include "platform/net/stream_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include "base/log/log.h"
#include "platform/net/http_response_parser.h"
#include "platform/net/network_thread_qt.h"
#include "platform/net/qt_network_support.h"

namespace platform::net {
namespace {

// The file goes out in pieces of kSendPiece while the socket holds less than kSendWindow not yet sent, and an
// answer is taken kReadPiece at a time with at most kReadBuffer waiting in Qt's buffer: pieces small enough
// that every copy on the way stays in the processor's caches (larger ones measured slower). Memory stays flat
// whatever the file's size.
constexpr std::size_t kSendPiece = 64 * 1024;
constexpr qint64 kSendWindow = 256 * 1024;
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr qint64 kReadBuffer = 1 << 20;

bool headerNameIs(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool isFieldValue(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

HttpError mapSocketError(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return HttpError::connectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
      return HttpError::connectionClosed;
    case QAbstractSocket::HostNotFoundError:
      return HttpError::hostNotFound;
    case QAbstractSocket::SocketTimeoutError:
      return HttpError::timeout;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
      return HttpError::tlsError;
    default:
      return HttpError::other;
  }
}

class StreamTransfer final : public HttpCall, public std::enable_shared_from_this<StreamTransfer> {
 public:
  StreamTransfer(HttpRequest request, HttpCompletion completion)
      : request_(std::move(request)), completion_(std::move(completion)) {}
  ~StreamTransfer() override { closeFiles(); }

  void cancel() override {
    cancelled_ = true;
    NetworkThread::shared().post([self = shared_from_this()] { self->stop(); });
  }

  // Network thread.
  void start() {
    if (cancelled_)
      return;
    const QUrl url(toQString(request_.url), QUrl::StrictMode);
    const bool tls = url.scheme() == "https";
    if (!url.isValid() || (!tls && url.scheme() != "http") || url.host().isEmpty()) {
      finish({HttpError::invalidRequest, "not an http(s) URL", 0, {}, {}});
      return;
    }
    if (auto built = buildRequest(url); !built) {
      finish({HttpError::invalidRequest, built.error().message, 0, {}, {}});
      return;
    }
    QSslConfiguration ssl;
    if (tls) {
      auto made = makeSslConfiguration(request_.connection.tls);
      if (!made) {
        finish({HttpError::tlsError, made.error().message, 0, {}, {}});
        return;
      }
      ssl = *std::move(made);
    }
    if (request_.responseFile) {
      responseFd_ = openResponseFile(*request_.responseFile);
      if (responseFd_ < 0) {
        finish({HttpError::invalidRequest, "the response file cannot be written", 0, {}, {}});
        return;
      }
    }
    inBuffer_ = std::make_unique<char[]>(kReadPiece);

    auto* socket = new QSslSocket(NetworkThread::shared().impl().context);
    socket_ = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(kReadBuffer);
    auto self = shared_from_this();
    QObject::connect(socket, &QSslSocket::connected, socket, [this, self, tls] {
      if (!tls)
        pump();
    });
    const QString host = url.host();
    QObject::connect(socket, &QSslSocket::encrypted, socket, [this, self, socket, host] {
      if (!acceptServerCertificate(request_.connection.tls, host, socket->peerCertificateChain())) {
        finish({HttpError::serverCertificateRejected, "server certificate rejected", 0, {}, {}});
        return;
      }
      pump();
    });
    QObject::connect(socket, &QSslSocket::sslErrors, socket,
                     [this, self, socket](const QList<QSslError>& errors) {
                       if (ignoreTlsErrors(request_.connection.tls, errors))
                         socket->ignoreSslErrors();
                     });
    QObject::connect(socket, &QSslSocket::bytesWritten, socket, [this, self] { pump(); });
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, [this, self] { pump(); });
    // The TLS socket signals every 4 KiB it decrypts, many times in one turn of the event loop: the answer is
    // taken once per turn instead, after the socket has decrypted all that arrived, in pieces of kReadPiece.
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, self, socket] {
      if (readQueued_)
        return;
      readQueued_ = true;
      QMetaObject::invokeMethod(
          socket,
          [this, self] {
            readQueued_ = false;
            readAnswer();
          },
          Qt::QueuedConnection);
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, [this, self] { onClosed(); });
    QObject::connect(socket, &QSslSocket::errorOccurred, socket,
                     [this, self, socket](QAbstractSocket::SocketError socketError) {
                       if (socketError == QAbstractSocket::RemoteHostClosedError) {
                         onClosed();
                         return;
                       }
                       finish({mapSocketError(socketError), toStdString(socket->errorString()), 0, {}, {}});
                     });
    if (request_.timeout.count() > 0) {
      auto* timer = new QTimer(socket);
      timer->setSingleShot(true);
      QObject::connect(timer, &QTimer::timeout, socket, [this, self] {
        finish({HttpError::timeout, "request timed out", 0, {}, {}});
      });
      timer->start(static_cast<int>(request_.timeout.count()));
    }
    if (request_.idleTimeout.count() > 0) {
      idleTimer_ = new QTimer(socket);
      idleTimer_->setSingleShot(true);
      // Bytes move thousands of times a second: each move only notes its time, and the timer, when it fires,
      // waits again for what is left of the limit since the last one.
      QObject::connect(idleTimer_, &QTimer::timeout, socket, [this, self] {
        const auto still = std::chrono::steady_clock::now() - lastMove_;
        if (still < request_.idleTimeout) {
          idleTimer_->start(static_cast<int>(
              std::chrono::ceil<std::chrono::milliseconds>(request_.idleTimeout - still).count()));
          return;
        }
        finish({HttpError::timeout, "request timed out", 0, {}, {}});
      });
      lastMove_ = std::chrono::steady_clock::now();
      idleTimer_->start(static_cast<int>(request_.idleTimeout.count()));
    }
    const quint16 port = static_cast<quint16>(url.port(tls ? 443 : 80));
    if (tls) {
      socket->setSslConfiguration(ssl);
      socket->connectToHostEncrypted(url.host(), port);
    } else {
      socket->connectToHost(url.host(), port);
    }
  }

 private:
  // The head of the request and where its body comes from. Only the caller's headers go out, plus those HTTP
  // needs and the defaults Qt's stack would add (no "Accept-Encoding": the bytes are taken as they come).
  orvanta::Expected<void> buildRequest(const QUrl& url) {
    if (!isToken(request_.method))
      return orvanta::Error{"the request's method is malformed"};
    // Dot segments are resolved here, encoded or not, as Qt's HTTP stack does: a name of two dots cannot
    // climb out of the path it was put in.
    std::string target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment |
                                       QUrl::NormalizePathSegments)
                             .toStdString();
    if (target.empty() || target.front() != '/')
      target.insert(0, "/");
    const bool tls = url.scheme() == "https";
    std::string host = url.host(QUrl::FullyEncoded).toStdString();
    if (host.find(':') != std::string::npos)
      host = '[' + host + ']';
    if (url.port() != -1 && url.port() != (tls ? 443 : 80))
      host += ':' + std::to_string(url.port());

    std::string head = request_.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool userAgent = false;
    bool language = false;
    for (const auto& [name, value] : request_.headers) {
      if (!isToken(name) || !isFieldValue(value))
        return orvanta::Error{"a header of the request is malformed"};
      // The framing of the message is this side's own.
      if (headerNameIs(name, "Host") || headerNameIs(name, "Content-Length") ||
          headerNameIs(name, "Connection") || headerNameIs(name, "Transfer-Encoding"))
        continue;
      userAgent = userAgent || headerNameIs(name, "User-Agent");
      language = language || headerNameIs(name, "Accept-Language");
      head += name + ": " + value + "\r\n";
    }
    if (!userAgent)
      head += "User-Agent: Mozilla/5.0\r\n";
    if (!language)
      head += "Accept-Language: en-US,*\r\n";

    if (request_.fileBody) {
      fileFd_ = ::open(request_.fileBody->path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      if (fileFd_ < 0 || ::fstat(fileFd_, &info) != 0 || !S_ISREG(info.st_mode))
        return orvanta::Error{"the file to send cannot be read"};
      fileLeft_ = info.st_size;
      outBuffer_ = std::make_unique<char[]>(kSendPiece);
      bodyTotal_ =
          static_cast<int64_t>(request_.fileBody->head.size() + request_.fileBody->tail.size()) + fileLeft_;
      tail_ = std::move(request_.fileBody->tail);
    } else {
      bodyTotal_ = static_cast<int64_t>(request_.body.size());
    }
    // A body, even an empty one, is announced; a GET or HEAD without one goes out without it.
    if (request_.fileBody || !request_.body.empty() ||
        (request_.method != "GET" && request_.method != "HEAD"))
      head += "Content-Length: " + std::to_string(bodyTotal_) + "\r\n";
    head += "Connection: close\r\n\r\n";
    requestHeadSize_ = static_cast<int64_t>(head.size());
    front_ = std::move(head);
    front_ += request_.fileBody ? request_.fileBody->head : request_.body;
    request_.body.clear();
    parser_ = HttpResponseParser(request_.method == "HEAD");
    return {};
  }

  // Hands the socket the next pieces of the request while it holds less than kSendWindow unsent.
  void pump() {
    // A write that signals progress at once must not interleave its pieces with the ones being handed over.
    if (!socket_ || finished_ || pumping_)
      return;
    pumping_ = true;
    pumpPieces();
    pumping_ = false;
  }

  void pumpPieces() {
    connected_ = true;
    moved();
    while (unsent() < kSendWindow && !finished_) {
      if (frontSent_ < front_.size()) {
        const std::size_t n = std::min(kSendPiece, front_.size() - frontSent_);
        handed_ += socket_->write(front_.data() + frontSent_, static_cast<qint64>(n));
        frontSent_ += n;
      } else if (fileLeft_ > 0) {
        const ssize_t n =
            ::read(fileFd_, outBuffer_.get(),
                   static_cast<std::size_t>(std::min<int64_t>(fileLeft_, static_cast<int64_t>(kSendPiece))));
        if (n < 0 && errno == EINTR)
          continue;
        if (n <= 0) {
          // The file shrank or failed: the server must not take what was sent for the whole file.
          finish({HttpError::other, "the file to send could not be read", 0, {}, {}});
          return;
        }
        handed_ += socket_->write(outBuffer_.get(), n);
        fileLeft_ -= n;
      } else if (tailSent_ < tail_.size()) {
        handed_ += socket_->write(tail_.data() + tailSent_, static_cast<qint64>(tail_.size() - tailSent_));
        tailSent_ = tail_.size();
      } else {
        break;
      }
    }
    if (!socket_ || finished_)
      return;
    if (fileLeft_ == 0 && fileFd_ >= 0) {
      ::close(fileFd_);
      fileFd_ = -1;
    }
    const int64_t sent = std::clamp<int64_t>(handed_ - unsent() - requestHeadSize_, 0, bodyTotal_);
    // Bytes move from the plain buffer to the encrypted one with the records' overhead: the count only grows.
    if (sent > bodyReported_ && request_.uploadProgress && !cancelled_) {
      bodyReported_ = sent;
      request_.uploadProgress(sent, bodyTotal_);
    }
  }

  // What the socket holds, plain or already encrypted, that the kernel has not taken yet.
  qint64 unsent() const { return socket_->bytesToWrite() + socket_->encryptedBytesToWrite(); }

  void readAnswer() {
    if (!socket_ || finished_)
      return;
    moved();
    const auto sink = [this](const char* data, std::size_t size) { return takeBody(data, size); };
    while (!finished_) {
      const qint64 n = socket_->read(inBuffer_.get(), static_cast<qint64>(kReadPiece));
      if (n <= 0)
        break;
      const bool headBefore = parser_.headComplete();
      if (!parser_.feed(std::string_view(inBuffer_.get(), static_cast<std::size_t>(n)), sink)) {
        failParse();
        return;
      }
      if (!headBefore && parser_.headComplete() && parser_.contentLength() >= 0 &&
          static_cast<uint64_t>(parser_.contentLength()) > request_.maxResponseBytes) {
        tooLarge_ = true;
        failParse();
        return;
      }
      if (parser_.headComplete() && parser_.bodyBytes() != receivedReported_ && request_.downloadProgress &&
          !cancelled_) {
        receivedReported_ = parser_.bodyBytes();
        request_.downloadProgress(receivedReported_, parser_.contentLength());
      }
      if (parser_.done()) {
        complete();
        return;
      }
    }
  }

  bool takeBody(const char* data, std::size_t size) {
    // Nothing past the bound is kept, in memory or in the file.
    if (size > request_.maxResponseBytes - bodyKept_) {
      tooLarge_ = true;
      return false;
    }
    bodyKept_ += size;
    if (responseFd_ < 0) {
      memoryBody_.append(data, size);
      return true;
    }
    responseWriteFailed_ = !writeAllTo(responseFd_, data, size);
    return !responseWriteFailed_;
  }

  void failParse() {
    if (tooLarge_) {
      finish({HttpError::responseTooLarge,
              "the response is larger than " + std::to_string(request_.maxResponseBytes) + " bytes",
              0,
              {},
              {}});
    } else if (responseWriteFailed_) {
      finish({HttpError::other, "the response could not be written to its file", 0, {}, {}});
    } else {
      platform::log(LogLevel::warning, "Network", "Malformed HTTP answer: " + parser_.error());
      finish({HttpError::other, "malformed answer: " + parser_.error(), 0, {}, {}});
    }
  }

  void onClosed() {
    if (finished_ || !socket_)
      return;
    readAnswer();
    if (finished_)
      return;
    if (parser_.finishAtClose()) {
      complete();
      return;
    }
    finish({HttpError::connectionClosed,
            connected_ ? "the connection closed before the answer was complete" : "the connection closed",
            0,
            {},
            {}});
  }

  void complete() {
    HttpResponse response;
    response.status = parser_.status();
    response.headers = parser_.headers();
    response.body = std::move(memoryBody_);
    finish(std::move(response));
  }

  // Something moved either way: the idle limit starts again.
  void moved() { lastMove_ = std::chrono::steady_clock::now(); }

  void stop() {
    if (QSslSocket* socket = socket_) {
      socket_ = nullptr;
      idleTimer_ = nullptr;
      socket->disconnect();
      socket->abort();
      socket->deleteLater();
    }
    closeFiles();
  }

  void closeFiles() {
    if (responseFd_ >= 0)
      ::close(responseFd_);
    responseFd_ = -1;
    if (fileFd_ >= 0)
      ::close(fileFd_);
    fileFd_ = -1;
  }

  void finish(HttpResponse response) {
    stop();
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
  QPointer<QSslSocket> socket_;
  QTimer* idleTimer_ = nullptr;
  std::chrono::steady_clock::time_point lastMove_;
  bool connected_ = false;
  bool pumping_ = false;
  bool readQueued_ = false;
  bool finished_ = false;
  std::string front_;  // the request's head and the start of its body
  std::size_t frontSent_ = 0;
  int fileFd_ = -1;
  int64_t fileLeft_ = 0;
  std::string tail_;
  std::size_t tailSent_ = 0;
  int64_t handed_ = 0;  // bytes given to the socket, head included
  int64_t requestHeadSize_ = 0;
  int64_t bodyTotal_ = 0;
  int64_t bodyReported_ = -1;
  std::unique_ptr<char[]> outBuffer_;
  std::unique_ptr<char[]> inBuffer_;
  HttpResponseParser parser_;
  int64_t receivedReported_ = -1;
  std::string memoryBody_;
  std::size_t bodyKept_ = 0;  // of the answer's body, in memory or in the file
  bool tooLarge_ = false;
  int responseFd_ = -1;
  bool responseWriteFailed_ = false;
};

}  // namespace

bool isStreamTransfer(const HttpRequest& request) {
  return (request.fileBody || request.responseFile) && request.connection.proxy.type == ProxyType::direct;
}

std::shared_ptr<HttpCall> sendStreamTransfer(HttpRequest request, HttpCompletion completion) {
  auto transfer = std::make_shared<StreamTransfer>(std::move(request), std::move(completion));
  NetworkThread::shared().post([transfer] { transfer->start(); });
  return transfer;
}

}  // namespace platform::net
