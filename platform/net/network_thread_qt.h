#pragma once

// Qt side of the network thread, for the platform code that runs on it (the HTTP client and the socket
// engine). Never included by code above the platform layer.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <QNetworkAccessManager>
#include <QObject>
#include <QThread>

#include "platform/net/http_types.h"
#include "platform/net/network_thread.h"

namespace platform::net {

// Runs `work` on the network thread; an exception it throws is logged (label "Network", with `what` saying
// which work it was) instead of reaching Qt's event loop.
void runOnNetworkThreadGuarded(std::string_view what, const std::function<void()>& work);

struct NetworkThread::Impl {
  QThread* thread = nullptr;
  QObject* context = nullptr;  // lives on the network thread; target of posted work

  // Network thread only. One manager per distinct proxy setting: Qt sets proxies per manager, not per
  // request.
  QNetworkAccessManager* managerFor(const ProxySettings& proxy);
  // A manager of its own, for a request whose TLS decision is its own (certificate check, no peer
  // verification, client certificate): Qt reuses a pooled connection without a new handshake, which would
  // skip that decision or carry it over to another request. The caller deletes it.
  QNetworkAccessManager* dedicatedManager(const ProxySettings& proxy);

  // Network thread only: the realm of the last proxy challenge seen per "host:port".
  std::map<std::string, std::string> lastProxyRealm;
  // HTTP proxies ("host:port") that let a request through without credentials.
  std::set<std::string> openProxies;

 private:
  QNetworkAccessManager* makeManager(const ProxySettings& proxy);

  std::map<std::string, QNetworkAccessManager*> managers_;
};

}  // namespace platform::net
