#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crash {

// Where reports go: "https://<public key>@<host>[:<port>]/<project>". Only HTTPS addresses are accepted, so
// reports never cross the network in the clear.
struct CrashDsn final {
  std::string publicKey;
  std::string host;
  uint16_t port = 443;
  std::string project;

  static std::optional<CrashDsn> parse(std::string_view text);

  // The address events are posted to: https://<host>:<port>/api/<project>/store/
  std::string storeUrl() const;
  // The header that names the project's key to the service.
  std::string authHeaderValue() const;
};

}  // namespace platform::crash
