#pragma once

// Conversions between the plain types of http_types.h and Qt, shared by the HTTP client and the WebSocket
// transport. Network thread only; never included above the platform layer.

#include <cstddef>
#include <string>

#include <QList>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include "base/expected.h"
#include "platform/net/http_types.h"

class QSslSocket;

namespace platform::net {

QNetworkProxy toQNetworkProxy(const ProxySettings& proxy);

// TLS configuration of a request: peer verification and client certificate. An error when a trust anchor, the
// client certificate or its key cannot be read.
orvanta::Expected<QSslConfiguration> makeSslConfiguration(const TlsOptions& tls);

std::vector<DerCertificate> toDerChain(const QList<QSslCertificate>& chain);

// Runs the caller's certificate check for a socket that has just finished its TLS handshake. True to go on.
bool acceptServerCertificate(const TlsOptions& tls, const QString& host, const QList<QSslCertificate>& chain);

// TLS errors of a handshake: true when they are to be ignored (the peer is not verified: the certificate check
// is the whole trust decision); otherwise they are logged and the handshake fails.
bool ignoreTlsErrors(const TlsOptions& tls, const QList<QSslError>& errors);

// The file an answer is written to: made or emptied, 0600, never through a link. -1 when it cannot be.
int openResponseFile(const std::string& path);
// Writes all of `size` bytes to `fd`; false when the file takes no more.
bool writeAllTo(int fd, const char* data, std::size_t size);

QString toQString(const std::string& text);
std::string toStdString(const QString& text);

}  // namespace platform::net
