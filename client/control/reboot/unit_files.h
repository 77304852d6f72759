#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/control/reboot/launch_unit.h"
#include "client/control/reboot/private_temporary_folder.h"
#include "client/control/reboot/reboot_configuration_step.h"

namespace orvanta::unit_files {

// Writes the unit and its property list (0644) and the session code in the unit's code file (0600, this
// process's) into `folder`, each to a new file renamed over the old. An error text when one cannot be written.
std::optional<std::string> write(const LaunchUnit& unit,
                                 const std::string& code,
                                 const std::filesystem::path& folder);

// Writes the unit and its code into a new private temporary folder (kept in `temporary`) and returns the
// commands that install them into `globalFolder`, the code file readable by `codeOwner` alone, and enable the
// unit for every user.
StepInstall installGlobally(const LaunchUnit& unit,
                            const std::string& code,
                            const std::string& codeOwner,
                            const std::filesystem::path& globalFolder,
                            std::optional<PrivateTemporaryFolder>& temporary);

// The commands that disable the global unit and remove it, its property list and its code file; none when
// none of them is there.
std::vector<PrivilegedCommand> uninstallGlobally(const LaunchUnit& unit,
                                                 const std::filesystem::path& globalFolder);

}  // namespace orvanta::unit_files
