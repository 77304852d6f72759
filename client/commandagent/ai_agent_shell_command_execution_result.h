#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace orvanta {

// How one command run ended. Exit code -1 is the client's own: a cancel, a time-out, a failure to start, an
// exit status that cannot be read or a failed elevated session; every other value is the command's status.
struct AIAgentShellCommandExecutionResult {
  std::int32_t exitCode = -1;
  std::string stdoutText;
  std::string stderrText;  // with the cancel or time-out notice, or the explanation of a failure
  // Removes the run's files; called once the result has been delivered.
  std::function<void()> cleanup = [] {};
};

// The folder of one run's capture files.
struct CaptureFiles {
  std::filesystem::path workURL;
};

// A capture folder, or the ready result of failing to make one.
using CaptureDirectoryResult = std::variant<CaptureFiles, AIAgentShellCommandExecutionResult>;

}  // namespace orvanta
