#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/control/reboot/reboot_configuration_step.h"
#include "client/control/reboot/reboot_install_error.h"

namespace orvanta {

// Runs argument vectors with administrator rights: through `sudo -S -k` with the password on its standard
// input when the caller has one (never in an argument), else through `pkexec`, which asks the user. The
// programs are looked up on PATH. Output of a failing command reaches the error with the password masked out.
struct PrivilegedCommands final {
  // The vector that runs `command` with administrator rights.
  static std::vector<std::string> elevated(const PrivilegedCommand& command, bool withPassword);

  // Runs the commands in order and stops at the first that fails.
  static std::optional<RebootInstallError> run(const std::vector<PrivilegedCommand>& commands,
                                               const std::optional<std::string>& password);

  // Whether the password gives administrator rights: runs `true` through `sudo`.
  static std::optional<RebootInstallError> checkPassword(const std::string& password);

  // Starts `command` with administrator rights and does not wait for it. False when it could not start.
  static bool launch(const PrivilegedCommand& command, const std::optional<std::string>& password);
};

}  // namespace orvanta
