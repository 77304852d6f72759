#pragma once

#include <string>
#include <vector>

namespace orvanta {

// How a shell run ended, as the shell command needs it: the captured texts and the one-line description the
// activity log gets ("exitCode: 0", "error: <code>, errorDescription: <text>",
// "status: timedOutAfter<s>s (command exit code not captured)").
struct RemoteShellResult {
  std::string standardOutput;
  std::string standardError;
  std::string description;

  bool operator==(const RemoteShellResult&) const = default;
};

// Runs the technician's shell commands. The command agent's shell utilities implement it; both operations
// block until the run has ended.
class RemoteShell {
 public:
  virtual ~RemoteShell() = default;
  // Runs the program with the arguments (an argument vector, no shell string), capturing its output.
  virtual RemoteShellResult runCapturingOutput(const std::string& path,
                                               const std::vector<std::string>& arguments) = 0;
  // Runs the command text visibly in a terminal window, waiting at most `timeLimit` seconds, looking every
  // `pollInterval` seconds.
  virtual RemoteShellResult runInTerminal(const std::string& command,
                                          double timeLimit,
                                          double pollInterval) = 0;
};

}  // namespace orvanta
