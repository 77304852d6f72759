#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/http_types.h"

namespace orvanta {

enum class ProxyType { http, https, socks };

// A proxy as the system settings or a PAC script name it.
struct Proxy {
  ProxyType type = ProxyType::http;
  std::string host;
  uint32_t port = 0;

  bool operator==(const Proxy&) const = default;
};

// Why a resolution found no proxy. `allFailed` holds the errors of every entry tried, in order.
struct ProxyResolutionError {
  enum class Kind { proxyTypeUnsupported, unexpectedError, allFailed };
  Kind kind = Kind::unexpectedError;
  std::string proxyType;                     // proxyTypeUnsupported: the entry's type text
  std::vector<ProxyResolutionError> errors;  // allFailed

  static ProxyResolutionError unsupported(std::string type) {
    return {Kind::proxyTypeUnsupported, std::move(type), {}};
  }
  static ProxyResolutionError unexpected() { return {Kind::unexpectedError, {}, {}}; }
  static ProxyResolutionError allFailed(std::vector<ProxyResolutionError> errors) {
    return {Kind::allFailed, {}, std::move(errors)};
  }
  bool operator==(const ProxyResolutionError&) const = default;
};

// Success with a proxy, success going direct (no proxy), or failure.
struct ProxyResolution {
  std::optional<Proxy> proxy;
  std::optional<ProxyResolutionError> error;

  static ProxyResolution direct() { return {}; }
  static ProxyResolution through(Proxy proxy) { return {std::move(proxy), std::nullopt}; }
  static ProxyResolution failed(ProxyResolutionError error) { return {std::nullopt, std::move(error)}; }
  bool ok() const { return !error.has_value(); }
  bool operator==(const ProxyResolution&) const = default;
};

// How connections use a proxy: HTTP and HTTPS proxies as HTTP proxies (CONNECT for TLS and WebSocket),
// SOCKS as SOCKS5; none means direct. Ports beyond 65535 cannot be reached and also mean direct.
platform::net::ProxySettings proxySettingsFor(const std::optional<Proxy>& proxy);

}  // namespace orvanta
