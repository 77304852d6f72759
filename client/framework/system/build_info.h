#pragma once

#include <cstdint>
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
  // The folder the installed programs live in (ORVANTA_PROGRAM_FOLDER at build time). A root run of an
  // executable inside it is the copy that serves the login window.
  std::string programFolder;

  // This executable's build, set by the build system (ORVANTA_VERSION, ORVANTA_BUILD_VERSION,
  // ORVANTA_PROGRAM_FOLDER).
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
std::optional<std::int64_t> parseDecimalInteger64(std::string_view text);

}  // namespace orvanta
