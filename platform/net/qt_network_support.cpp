#include "platform/net/qt_network_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QSslKey>

#include "base/log/log.h"

namespace platform::net {

QString toQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStdString(const QString& text) {
  return text.toStdString();
}

QNetworkProxy toQNetworkProxy(const ProxySettings& proxy) {
  QNetworkProxy out;
  switch (proxy.type) {
    case ProxyType::direct:
      return QNetworkProxy(QNetworkProxy::NoProxy);
    case ProxyType::http:
      out.setType(QNetworkProxy::HttpProxy);
      break;
    case ProxyType::socks5:
      out.setType(QNetworkProxy::Socks5Proxy);
      break;
  }
  out.setHostName(toQString(proxy.host));
  out.setPort(proxy.port);
  if (proxy.credentials) {
    out.setUser(toQString(proxy.credentials->user));
    out.setPassword(toQString(proxy.credentials->password));
  }
  return out;
}

orvanta::Expected<QSslConfiguration> makeSslConfiguration(const TlsOptions& tls) {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setPeerVerifyMode(tls.verifyPeer ? QSslSocket::VerifyPeer : QSslSocket::QueryPeer);
  for (const auto& pem : tls.extraTrustAnchorsPem) {
    const auto anchors = QSslCertificate::fromData(QByteArray::fromStdString(pem), QSsl::Pem);
    if (anchors.isEmpty())
      return orvanta::Error{"extra trust anchor is not a PEM certificate"};
    configuration.addCaCertificates(anchors);
  }
  if (tls.clientCertificate) {
    const auto& pem = *tls.clientCertificate;
    QSslCertificate certificate(QByteArray::fromStdString(pem.certificatePem), QSsl::Pem);
    if (certificate.isNull())
      return orvanta::Error{"client certificate is not a PEM certificate"};
    QSslKey key(QByteArray::fromStdString(pem.privateKeyPem), QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
      key = QSslKey(QByteArray::fromStdString(pem.privateKeyPem), QSsl::Ec, QSsl::Pem);
    if (key.isNull())
      return orvanta::Error{"client certificate key is not an unencrypted RSA or EC PEM key"};
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
  }
  return configuration;
}

std::vector<DerCertificate> toDerChain(const QList<QSslCertificate>& chain) {
  std::vector<DerCertificate> out;
  out.reserve(static_cast<size_t>(chain.size()));
  for (const auto& certificate : chain) {
    const QByteArray der = certificate.toDer();
    out.emplace_back(der.begin(), der.end());
  }
  return out;
}

bool acceptServerCertificate(const TlsOptions& tls,
                             const QString& host,
                             const QList<QSslCertificate>& chain) {
  if (!tls.serverCertificateCheck)
    return true;
  if (tls.serverCertificateCheck(toStdString(host), toDerChain(chain)))
    return true;
  platform::log(LogLevel::warning, "Network", "Server certificate of " + toStdString(host) + " was rejected");
  return false;
}

bool ignoreTlsErrors(const TlsOptions& tls, const QList<QSslError>& errors) {
  if (!tls.verifyPeer)
    return true;
  for (const auto& error : errors)
    platform::log(LogLevel::warning, "Network", "TLS error: " + toStdString(error.errorString()));
  return false;
}

int openResponseFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool writeAllTo(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform::net
