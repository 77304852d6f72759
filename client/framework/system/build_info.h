#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// What the program knows of its own build: the version texts (in place of an application bundle's property
// list) and the readers the about box, update checks, back-end requests and logs use.
struct BuildInfo final {
  std::optional<std::string> shortVersion;  // "3.12.7"
  std::optional<std::string> buildVersion;  // "250"
  std::string bundleIdentifier;

  // This executable's build, set by the build system (ORVANTA_VERSION, ORVANTA_BUILD_VERSION).
  static const BuildInfo& main();

  std::optional<std::string> releaseVersionNumber() const { return shortVersion; }
  std::optional<std::string> buildVersionNumber() const { return buildVersion; }
  // The first and second "."-separated parts of the short version as integers.
  std::optional<int> majorVersion() const;
  std::optional<int> minorVersion() const;
  // The build version as a decimal integer (an optional sign, then digits only).
  std::optional<int> buildNumber() const;
};

// A decimal integer with an optional leading sign and nothing else; nothing on any other text or on overflow.
std::optional<int> parseDecimalInteger(std::string_view text);

}  // namespace orvanta
