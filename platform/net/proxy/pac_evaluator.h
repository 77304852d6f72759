#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct PacLimits {
  std::chrono::milliseconds time{5000};
  size_t memoryBytes = 64 * 1024 * 1024;
};

// The program that evaluates, and its environment: pacHelperPath() with an empty one unless a test says.
struct PacHelperProgram {
  std::vector<std::string> command;
  std::vector<std::string> environment;
};

// Runs a PAC script's FindProxyForURL(url, host) in a child process (the PAC helper program, on duktape): no
// shell, an empty environment, no descriptor but its standard streams, the script and the target on standard
// input, the result text on standard output. The script sees the standard PAC helper functions only, no file,
// network or process access: the child has no network, and the names the script looks up are looked up here,
// at most kPacMaximumLookups of them and only host names. Past the time limit the child is killed; past the
// memory limit its allocations fail. A child that breaks the protocol is killed. Nothing on any failure
// (logged without the script). Blocks the caller.
std::optional<std::string> evaluatePacScript(const std::string& script,
                                             const std::string& url,
                                             const std::string& host,
                                             const PacLimits& limits = {},
                                             const PacHelperProgram& helper = {});

// The helper program: beside the running executable when there, else the one of the build.
std::string pacHelperPath();

// What the helper is told myIpAddress() is: this machine's first non-loopback IPv4 address that is up, or
// 127.0.0.1.
std::string pacOwnAddress();

}  // namespace platform::net
