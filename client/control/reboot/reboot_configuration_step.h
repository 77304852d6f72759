#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// One argument vector that needs administrator rights.
using PrivilegedCommand = std::vector<std::string>;

// What a step needs done with administrator rights, or why it cannot be done.
struct StepInstall final {
  std::vector<PrivilegedCommand> commands;
  std::optional<std::string> error;
};

// One part of preparing a relaunch after a restart. `install` prepares what the step can alone and returns
// the commands that need administrator rights (run by RebootOSUtils, all steps' together); `finishInstall`
// does the rest with the process's own rights afterwards.
class RebootConfigurationStep {
 public:
  virtual ~RebootConfigurationStep() = default;
  virtual StepInstall install() = 0;
  // An error text, or nothing.
  virtual std::optional<std::string> finishInstall() = 0;
};

enum class LoginConfigurationMode {
  // The login unit is the current user's own.
  sameuser,
  // The login unit is installed for every user and starts for whoever logs in.
  crossuser,
};

}  // namespace orvanta
