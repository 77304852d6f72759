#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// One entry of a PAC script's answer ("PROXY host:port; SOCKS5 host:port; DIRECT").
struct PacResultEntry {
  enum class Kind { direct, proxy, https, socks, unknown };
  Kind kind = Kind::unknown;
  std::string keyword;  // as the script wrote it (upper-cased), for unknown kinds
  std::string host;
  uint32_t port = 0;  // 0 when the entry gave none or an unreadable one
  bool operator==(const PacResultEntry&) const = default;
};

// Splits the answer at ";" into entries; blank entries are dropped. Keywords are matched without regard to
// case: DIRECT, PROXY, HTTPS, SOCKS, SOCKS5; anything else (and DIRECT followed by more) is `unknown`. A proxy
// entry without a readable "host:port" (a decimal port from 1 to 65535, an IPv6 host in brackets) keeps its
// kind with an empty host and port 0.
std::vector<PacResultEntry> parsePacResult(std::string_view text);

}  // namespace orvanta
