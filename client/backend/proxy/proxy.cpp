#include "client/backend/proxy/proxy.h"

namespace orvanta {

platform::net::ProxySettings proxySettingsFor(const std::optional<Proxy>& proxy) {
  platform::net::ProxySettings settings;
  if (!proxy || proxy->host.empty() || proxy->port == 0 || proxy->port > 65535)
    return settings;
  settings.type =
      proxy->type == ProxyType::socks ? platform::net::ProxyType::socks5 : platform::net::ProxyType::http;
  settings.host = proxy->host;
  settings.port = static_cast<uint16_t>(proxy->port);
  return settings;
}

}  // namespace orvanta
