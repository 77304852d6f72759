#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/scheduler.h"

namespace tarsel {

// A support client the agent started. It holds the child's pidfd, so it signals and reaps that very process,
// never another that reused its number.
class LaunchedProcess {
 public:
  virtual ~LaunchedProcess() = default;
  virtual pid_t pid() const = 0;
  // Reaps the child once it has ended.
  virtual bool isRunning() = 0;
  // SIGTERM now, SIGKILL 5 s later when it still runs.
  virtual void terminate() = 0;
};

// Starts the support client and finds running copies of it.
class SupportAppLauncher {
 public:
  virtual ~SupportAppLauncher() = default;
  // The started process, or the reason it could not be started. `code` reaches the client on the descriptor
  // session_rules::kInheritedCodeDescriptor (tarsel_session_rules.h), a pipe holding it and nothing else.
  virtual std::variant<std::shared_ptr<LaunchedProcess>, std::string> launch(
      const std::vector<std::string>& arguments,
      const std::string& code) = 0;
  // Processes of our user whose executable is the support client (none started by us need be among them).
  virtual std::size_t runningCopies() = 0;
};

// posix_spawn of `executable` with exactly the given arguments (no shell), standard output and error inherited,
// the code's pipe on descriptor 3, every other descriptor closed. The executable must be a regular file owned by root or by us that nobody
// else may write; otherwise nothing is started.
std::shared_ptr<SupportAppLauncher> makePosixSupportAppLauncher(
    std::filesystem::path executable,
    std::shared_ptr<orvanta::Scheduler> scheduler);

// Whether `path` may be run as our support client: a regular file (links followed) owned by root or by us,
// not writable by group or others.
std::optional<std::string> untrustedExecutableReason(const std::filesystem::path& path);

}  // namespace tarsel
