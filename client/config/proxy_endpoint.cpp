#include "client/config/proxy_endpoint.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvanta {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

std::optional<std::uint16_t> portNumber(std::string_view text) {
  // Digits only: from_chars alone would accept a prefix of the text.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<ProxyEndpoint> ProxyEndpoint::parse(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (startsWithIgnoringCase(text, scheme)) {
      text.remove_prefix(scheme.size());
      break;
    }
  }
  if (!text.empty() && text.back() == '/')
    text.remove_suffix(1);

  ProxyEndpoint endpoint;
  auto colon = text.find(':');
  endpoint.host = std::string(text.substr(0, colon));
  if (endpoint.host.empty())
    return std::nullopt;
  if (colon != std::string_view::npos)
    endpoint.port = portNumber(text.substr(colon + 1)).value_or(kDefaultPort);
  return endpoint;
}

}  // namespace orvanta
