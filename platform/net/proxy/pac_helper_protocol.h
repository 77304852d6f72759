#pragma once

// How the PAC evaluator and its helper program talk over the helper's standard streams. The helper has no
// network: the names a script looks up are asked of the evaluator, which checks and answers them.
//
//   to the helper:   <url>\n<host>\n<this machine's address>\n<script length>\n<script>
//                    then one line per look-up asked: the IPv4 address, or an empty line for none
//   from the helper: ?<name>\n for each look-up, then =<FindProxyForURL's answer> up to its end
//
// Header-only and free of the rest of the tree: the helper program includes it too.

#include <cstddef>
#include <string_view>

namespace platform::net {

// A script may look names up only so often: each look-up can carry data out to a name server.
inline constexpr int kPacMaximumLookups = 32;
// The longest name the DNS carries.
inline constexpr std::size_t kPacMaximumLookupName = 253;

// A name the helper may ask for: a host name or an IPv4 address in text (letters, digits, '-', '_' and
// dots), nothing that could break the framing or reach past the DNS.
inline bool isPacLookupName(std::string_view name) {
  if (name.empty() || name.size() > kPacMaximumLookupName || name.front() == '.' || name.front() == '-')
    return false;
  for (const char c : name) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '-' && c != '_' && c != '.')
      return false;
  }
  return true;
}

}  // namespace platform::net
