#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/control/reboot/launch_unit.h"
#include "client/control/reboot/private_temporary_folder.h"
#include "client/control/reboot/reboot_configuration_step.h"

namespace orvanta::unit_files {

// Writes the unit and its property list into `folder` (0644, written to a new file and renamed over). An
// error text when the unit cannot be written.
std::optional<std::string> write(const LaunchUnit& unit, const std::filesystem::path& folder);

// Writes the unit into a new private temporary folder (kept in `temporary`) and returns the commands that
// install it into `globalFolder` and enable it for every user.
StepInstall installGlobally(const LaunchUnit& unit,
                            const std::filesystem::path& globalFolder,
                            std::optional<PrivateTemporaryFolder>& temporary);

// The commands that disable the global unit and remove it and its property list; none when neither file is
// there.
std::vector<PrivilegedCommand> uninstallGlobally(const LaunchUnit& unit,
                                                 const std::filesystem::path& globalFolder);

}  // namespace orvanta::unit_files
