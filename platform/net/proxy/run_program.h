#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct ProgramResult {
  int exitCode = -1;  // -1 when it was killed or did not end normally
  int signal = 0;     // the signal that ended it, when one did
  bool timedOut = false;
  bool stopped = false;  // ended because its conversation refused what it wrote
  std::string output;    // standard output, up to the limit
  std::string errors;    // standard error, up to the limit
};

// Starts `arguments[0]` (looked up in PATH when it holds no "/") with `arguments` and `environment` (no shell,
// every other descriptor closed), writes `input` to its standard input and collects its output. Past
// `timeout` the program is killed. Nothing when it could not be started.
std::optional<ProgramResult> runProgram(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment,
                                        const std::string& input,
                                        std::chrono::milliseconds timeout,
                                        size_t outputLimit = 64 * 1024);

// Reads what a running program wrote and answers it: called with the standard output not yet taken
// whenever more came (and once more when the output ended, with `ended` set). It removes what it handled from
// the front of `output` and appends its answers to `reply`, which is written to the program's standard
// input. False ends the program at once.
using ProgramConversation = std::function<bool(std::string& output,
                                               bool ended,
                                               std::string& reply,
                                               std::chrono::steady_clock::time_point deadline)>;

// The same for a program that asks while it runs: its standard input stays open after `input` for the
// answers.
std::optional<ProgramResult> runProgram(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment,
                                        const std::string& input,
                                        std::chrono::milliseconds timeout,
                                        const ProgramConversation& conversation,
                                        size_t outputLimit = 64 * 1024);

}  // namespace platform::net
