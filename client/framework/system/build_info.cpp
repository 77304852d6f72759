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
#ifndef ORVANTA_PROGRAM_FOLDER
#define ORVANTA_PROGRAM_FOLDER "/opt/orvanta"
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
  static const BuildInfo info{ORVANTA_VERSION, ORVANTA_BUILD_VERSION, "com.orvanta.support",
                              ORVANTA_PROGRAM_FOLDER};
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
  auto value = parseDecimalInteger64(text);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<std::int64_t> parseDecimalInteger64(std::string_view text) {
  // from_chars takes a "-" but no "+"; after the sign only digits may follow (it would take "+-1" otherwise).
  std::size_t firstDigit = 0;
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  else if (!text.empty() && text.front() == '-')
    firstDigit = 1;
  if (text.size() <= firstDigit || text[firstDigit] < '0' || text[firstDigit] > '9')
    return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

}  // namespace orvanta
