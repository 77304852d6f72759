#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Plain C++ types of the HTTP layer: callers never see Qt.
namespace platform::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using DerCertificate = std::vector<uint8_t>;

enum class ProxyType {
  direct,  // no proxy at all (the system's settings are not consulted here: proxy discovery decides)
  http,  // HTTP proxy; HTTPS and WebSocket traffic goes through CONNECT. Basic, Digest and NTLM credentials.
  socks5,
};

struct ProxyCredentials {
  std::string user;  // "DOMAIN\\user" for NTLM
  std::string password;
};

struct ProxySettings {
  ProxyType type = ProxyType::direct;
  std::string host;
  uint16_t port = 0;
  std::optional<ProxyCredentials> credentials;

  bool operator==(const ProxySettings& other) const {
    const auto same = [](const std::optional<ProxyCredentials>& a, const std::optional<ProxyCredentials>& b) {
      return a.has_value() == b.has_value() && (!a || (a->user == b->user && a->password == b->password));
    };
    return type == other.type && host == other.host && port == other.port &&
           same(credentials, other.credentials);
  }
};

// A proxy asked for credentials that the request did not have (or that it refused).
struct ProxyChallenge {
  std::string proxyHost;
  uint16_t proxyPort = 0;
  std::string realm;
  // 0 for the first challenge of a request; 1 when the credentials given after a challenge were refused too.
  int previousFailureCount = 0;
};

// Completes a challenge: credentials retry the request through the proxy, nothing ends it with an error. May
// be called later and from any thread; calls after the first are ignored.
using ProxyAuthAnswer = std::function<void(std::optional<ProxyCredentials>)>;
// Asked on the network thread; must not block it. Asked at most twice per request: the second time (previous
// failure count 1) the credentials of the first answer were refused.
using ProxyAuthHandler = std::function<void(const ProxyChallenge& challenge, ProxyAuthAnswer answer)>;

// Runs on the network thread once the TLS handshake is done and before any byte of the request is sent. The
// chain starts with the server's own certificate. Returning false closes the connection.
using ServerCertificateCheck =
    std::function<bool(const std::string& host, const std::vector<DerCertificate>& chain)>;

struct ClientCertificate {
  std::string certificatePem;
  std::string privateKeyPem;  // RSA or EC key, unencrypted PEM
};

struct TlsOptions {
  // Chain and host-name verification against the system's trust store. Turned off only where the certificate
  // check below is the whole trust decision (pinning of a certificate the system does not trust).
  bool verifyPeer = true;
  // Certificates (PEM, one or more each) trusted as roots in addition to the system's store, for servers whose
  // chain ends in a private authority.
  std::vector<std::string> extraTrustAnchorsPem;
  ServerCertificateCheck serverCertificateCheck;
  std::optional<ClientCertificate> clientCertificate;
};

// How a request reaches its server: shared by plain HTTP requests and the socket transports.
struct ConnectionOptions {
  ProxySettings proxy;
  ProxyAuthHandler proxyAuthentication;
  TlsOptions tls;
};

// Bytes moved so far and the total expected (-1 or 0 when unknown). Called on the network thread.
using HttpProgress = std::function<void(int64_t done, int64_t total)>;

// A request body made of a head, the bytes of a file and a tail, read from the file as it goes out, so a large
// file never sits in memory whole. The file is opened when the request starts.
struct HttpFileBody {
  std::string head;
  std::string path;
  std::string tail;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // When set, the body is this instead of `body`.
  std::optional<HttpFileBody> fileBody;
  // When set, the response's body is written to this file as it arrives (made or emptied, 0600, never through
  // a link) and HttpResponse::body stays empty, so a large answer never sits in memory whole.
  std::optional<std::string> responseFile;
  // The most the response body may hold, in memory or in `responseFile`: a longer one ends the request with
  // `responseTooLarge` as soon as its announced length is known, or before a byte past the bound is kept. Each
  // caller sets what its answer can be; by default there is no bound.
  std::size_t maxResponseBytes = std::numeric_limits<std::size_t>::max();
  std::chrono::milliseconds timeout{30000};  // whole request; zero or less: no limit
  // Longest wait without a byte moving either way (long transfers); zero or less: no such limit.
  std::chrono::milliseconds idleTimeout{0};
  ConnectionOptions connection;
  HttpProgress uploadProgress;    // request body sent
  HttpProgress downloadProgress;  // response body received
};

enum class HttpError {
  none,
  invalidRequest,
  timeout,
  connectionRefused,
  connectionClosed,
  hostNotFound,
  proxyAuthenticationRequired,
  proxyError,
  tlsError,
  serverCertificateRejected,
  responseTooLarge,  // the body passed the request's `maxResponseBytes`
  other,
};

struct HttpResponse {
  HttpError error = HttpError::none;
  std::string errorText;
  int status = 0;  // HTTP status when a response arrived (also with 4xx/5xx, which are not errors here)
  HttpHeaders headers;
  std::string body;

  bool ok() const { return error == HttpError::none; }
};

}  // namespace platform::net
