#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/framework/services/service_base.h"

namespace tarsel {

// Reads the service manager's "key=value" listing: one pair per line, keys lower-cased, double quotes (and
// ";" in values) removed, blanks trimmed, parts after a second separator ignored; a later key wins.
struct LaunchCtlParser {
  std::string lineSeparator = "\n";
  std::string keyValueSeparator = "=";

  std::map<std::string, std::string> parse(std::string_view output) const;
};

// Hands the agent over to its systemd user unit: when the unit has no running main process, the agent
// enables and starts the unit and ends itself, so the service manager keeps it running from then on.
// Processes run from argument vectors (`systemctl` found on PATH), never through a shell.
//
// The single-instance lock is let go just before the unit starts (its copy must find it free). When the start
// fails the agent takes the lock back and keeps running; when by then a copy of the unit holds it, this one
// ends, so two agents never run side by side.
class TheLaunchCtlService final : public orvanta::ServiceBase {
 public:
  enum class RelaunchResult { nothingToDo, unitMissing, reloadFailed };

  struct Options {
    // The agent's user unit ("LaunchUnitName"); none, or a name that is no plain service unit name: there is
    // nothing to hand over to.
    std::optional<std::string> unitName;
    // A run from a build tree is never handed over.
    std::function<bool()> isBuildTreeRun;
    // Lets go of the single-instance lock just before the unit starts a new copy.
    std::function<void()> releaseSingleInstance;
    // Takes it back after a failed start; false when another copy holds it by then.
    std::function<bool()> retakeSingleInstance;
    // Ends the process (std::exit by default).
    std::function<void(int)> exit;
    std::string systemctl = "systemctl";
    // How long one systemctl call may take before it is stopped and its answer counts as uncertain.
    std::chrono::milliseconds commandTimeLimit = std::chrono::seconds(10);
  };

  explicit TheLaunchCtlService(LaunchCtlParser parser = {});
  TheLaunchCtlService(LaunchCtlParser parser, Options options);

  // Whether the unit has a running main process. An uncertain answer (no unit name, the tool failing, output
  // that is no text) counts as running, so the agent never ends itself on a guess.
  bool isRunningAsService();
  // The hand-over; does not return when it succeeded (the process ends with status 0).
  RelaunchResult relaunchAsService();
  // Forgets this user's enabling of the unit (after the agent was removed); failures are only logged.
  void disableUnit();
  const LaunchCtlParser& parser() const { return parser_; }

  // Whether the executable lies in a CMake build tree (a CMakeCache.txt in one of its folders).
  static bool inBuildTree(const std::string& executable);
  // A plain service unit name ("orvanta-tarsel.service"): letters, digits and the marks systemd allows in
  // names (":-_.@" and the backslash of escapes), not starting with "-" (it would read as an option), ending in
  // ".service".
  static bool validUnitName(std::string_view name);

 private:
  struct Listing {
    bool usable = false;
    std::map<std::string, std::string> values;
  };
  Listing show();

  LaunchCtlParser parser_;
  Options options_;
};

// Runs `arguments` (the program found on PATH) with standard output and error into one pipe; the output and
// the exit status, or none when the program could not be started or did not end within `limit` (it is then
// killed): a user manager that hangs must not hang the agent. Output past 1 MiB is dropped.
struct CommandResult {
  int status = -1;
  std::string output;
};
std::optional<CommandResult> runCommand(const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace tarsel
