#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct ProgramResult {
  int exitCode = -1;  // -1 when it was killed or did not end normally
  bool timedOut = false;
  std::string output;  // standard output, up to the limit
  std::string errors;  // standard error, up to the limit
};

// Starts `arguments[0]` (looked up in PATH when it holds no "/") with `arguments` and `environment` (no shell,
// every other descriptor closed), writes `input` to its standard input and collects its output. Past
// `timeout` the program is killed. Nothing when it could not be started.
std::optional<ProgramResult> runProgram(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment,
                                        const std::string& input,
                                        std::chrono::milliseconds timeout,
                                        size_t outputLimit = 64 * 1024);

}  // namespace platform::net
