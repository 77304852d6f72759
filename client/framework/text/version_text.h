#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The program's version as every window shows it: the version, a space and the build in parentheses
// ("0.1.0 (1)"), so that the client's About box and the agent's window read alike and the build never
// passes for a fourth part of the version.
std::string versionAndBuildText(std::string_view version, std::string_view build);

}  // namespace orvanta
