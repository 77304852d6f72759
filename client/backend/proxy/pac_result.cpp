#include "client/backend/proxy/pac_result.h"

#include <cctype>
#include <charconv>

#include "base/ascii_text.h"

namespace orvanta {
namespace {

// "host:port" or "[v6]:port"; false when either part is missing or unreadable.
bool readEndpoint(std::string_view text, std::string& host, uint32_t& port) {
  size_t colon;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return false;
    host = std::string(text.substr(1, close - 1));
    colon = close + 1;
  } else {
    colon = text.rfind(':');
    if (colon == std::string_view::npos || text.find(':') != colon)
      return false;
    host = std::string(text.substr(0, colon));
  }
  const std::string_view digits = text.substr(colon + 1);
  if (host.empty() || digits.empty() || digits.size() > 5)
    return false;
  for (char c : host) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '@')
      return false;
  }
  uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
    return false;
  port = value;
  return true;
}

PacResultEntry readEntry(std::string_view text) {
  PacResultEntry entry;
  const size_t space = text.find_first_of(" \t");
  entry.keyword = asciiUppercased(text.substr(0, space));
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view() : trimmedText(text.substr(space));
  if (entry.keyword == "DIRECT") {
    entry.kind = rest.empty() ? PacResultEntry::Kind::direct : PacResultEntry::Kind::unknown;
    return entry;
  }
  PacResultEntry::Kind kind = PacResultEntry::Kind::unknown;
  if (entry.keyword == "PROXY")
    kind = PacResultEntry::Kind::proxy;
  else if (entry.keyword == "HTTPS")
    kind = PacResultEntry::Kind::https;
  else if (entry.keyword == "SOCKS" || entry.keyword == "SOCKS5")
    kind = PacResultEntry::Kind::socks;
  entry.kind = kind;
  if (kind == PacResultEntry::Kind::unknown || !readEndpoint(rest, entry.host, entry.port)) {
    entry.host.clear();
    entry.port = 0;
  }
  return entry;
}

}  // namespace

std::vector<PacResultEntry> parsePacResult(std::string_view text) {
  std::vector<PacResultEntry> entries;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view part = trimmedText(text.substr(start, end - start));
    if (!part.empty())
      entries.push_back(readEntry(part));
    start = end + 1;
  }
  return entries;
}

}  // namespace orvanta
