#include "client/backend/extended_key_usage.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/ascii_text.h"

namespace orvanta {
namespace {

constexpr std::pair<std::string_view, std::string_view> kFilterNames[] = {
    {"serverauth", "1.3.6.1.5.5.7.3.1"},
    {"serverauthentication", "1.3.6.1.5.5.7.3.1"},
    {"tlswebserverauthentication", "1.3.6.1.5.5.7.3.1"},
    {"clientauth", "1.3.6.1.5.5.7.3.2"},
    {"clientauthentication", "1.3.6.1.5.5.7.3.2"},
    {"tlswebclientauthentication", "1.3.6.1.5.5.7.3.2"},
    {"codesigning", "1.3.6.1.5.5.7.3.3"},
    {"emailprotection", "1.3.6.1.5.5.7.3.4"},
    {"timestamping", "1.3.6.1.5.5.7.3.8"},
    {"ocspsigning", "1.3.6.1.5.5.7.3.9"},
};

}  // namespace

std::optional<std::string> requiredExtendedKeyUsage(std::string_view filter) {
  const std::string_view text = trimmedText(filter);
  const std::string lower = asciiLowercased(text);
  if (lower.empty() || lower == "*" || lower == "any" || lower == "all")
    return std::nullopt;
  if (std::isdigit(static_cast<unsigned char>(text.front())))
    return std::string(text);
  std::string key;
  for (char c : lower) {
    if (c != ' ' && c != '-')
      key += c;
  }
  for (const auto& [name, oid] : kFilterNames) {
    if (key == name)
      return std::string(oid);
  }
  return std::string(text);
}

std::optional<std::string> oidFromDerContent(const std::vector<uint8_t>& bytes) {
  if (bytes.empty())
    return std::nullopt;
  std::string text = std::to_string(bytes[0] / 40) + "." + std::to_string(bytes[0] % 40);
  uint64_t arc = 0;
  for (size_t i = 1; i < bytes.size(); ++i) {
    const uint8_t byte = bytes[i];
    // Another seven bits would take the arc to 2^57 or more.
    if (arc >= (uint64_t{1} << 50))
      return std::nullopt;
    arc = (arc << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) {
      text += "." + std::to_string(arc);
      arc = 0;
    }
  }
  if ((bytes.back() & 0x80) != 0 && bytes.size() > 1)
    return std::nullopt;
  return text;
}

}  // namespace orvanta
