#include "client/framework/system/build_info.h"

#include <charconv>
#include <limits>
#include <vector>

#ifndef ORVANTA_VERSION
#define ORVANTA_VERSION "0.1.0"
#endif
#ifndef ORVANTA_BUILD_VERSION
#define ORVANTA_BUILD_VERSION "1"
#endif

namespace orvanta {

namespace {

std::optional<int> versionPart(const std::optional<std::string>& version, std::size_t index) {
  if (!version)
    return std::nullopt;
  std::string_view rest = *version;
  for (std::size_t i = 0; i < index; ++i) {
    auto dot = rest.find('.');
    if (dot == std::string_view::npos)
      return std::nullopt;
    rest.remove_prefix(dot + 1);
  }
  return parseDecimalInteger(rest.substr(0, rest.find('.')));
}

}  // namespace

const BuildInfo& BuildInfo::main() {
  static const BuildInfo info{ORVANTA_VERSION, ORVANTA_BUILD_VERSION, "com.orvanta.support"};
  return info;
}

std::optional<int> BuildInfo::majorVersion() const {
  return versionPart(shortVersion, 0);
}

std::optional<int> BuildInfo::minorVersion() const {
  return versionPart(shortVersion, 1);
}

std::optional<int> BuildInfo::buildNumber() const {
  return buildVersion ? parseDecimalInteger(*buildVersion) : std::nullopt;
}

std::optional<int> parseDecimalInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Digits only from here: from_chars would take a second sign ("+-1").
  if (text.empty() || text.front() < '0' || text.front() > '9')
    return std::nullopt;
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  if (negative)
    value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace orvanta
