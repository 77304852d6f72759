#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// An explicit proxy given as text, as the `proxy_url` option carries it: a host, or a host, a colon and a
// port, with an optional "http://" or "https://" in front (any case) and an optional "/" at the end.
struct ProxyEndpoint final {
  static constexpr std::uint16_t kDefaultPort = 3128;

  std::string host;
  std::uint16_t port = kDefaultPort;

  // The host is the text before the first ":", the port the decimal number after it. Without a ":", or when
  // the port is not a number from 1 to 65535, the port is 3128. Nothing when the host is empty.
  static std::optional<ProxyEndpoint> parse(std::string_view text);

  bool operator==(const ProxyEndpoint&) const = default;
};

}  // namespace orvanta
