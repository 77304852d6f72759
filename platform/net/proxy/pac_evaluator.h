#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace platform::net {

struct PacLimits {
  std::chrono::milliseconds time{5000};
  size_t memoryBytes = 64 * 1024 * 1024;
};

// Runs a PAC script's FindProxyForURL(url, host) in a child process (the PAC helper program, on duktape): no
// shell, an empty environment, no descriptor but its standard streams, the script and the target on standard
// input, the result text on standard output. The script sees the standard PAC helper functions only (with
// their DNS lookups), no file, network or process access. Past the time limit the child is killed; past the
// memory limit its allocations fail. Nothing on any failure (logged without the script). Blocks the caller.
std::optional<std::string> evaluatePacScript(const std::string& script,
                                             const std::string& url,
                                             const std::string& host,
                                             const PacLimits& limits = {});

// The helper program: beside the running executable when there, else the one of the build.
std::string pacHelperPath();

}  // namespace platform::net
