#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/control/reboot/launch_unit.h"
#include "client/control/reboot/private_temporary_folder.h"
#include "client/control/reboot/reboot_configuration_step.h"
#include "client/control/reboot/unit_locations.h"

namespace orvanta {

// Starts this program with the session code in the login window after the restart, before anyone logs in: a
// unit installed for every user, limited to the login window's account, started again whenever it ends.
//
// The login window runs it with no one watching, so it is installed only when the executable and every folder
// above it belong to root and nobody else may write them; otherwise install fails. No copy of the program is
// made.
class RunAtPreLoginConfigurationStep final : public RebootConfigurationStep {
 public:
  static constexpr std::string_view kLabel = "com.orvanta.support.launchonprelogin.plist";

  explicit RunAtPreLoginConfigurationStep(std::string code,
                                          UnitLocations locations = UnitLocations::standard());

  const std::string& code() const { return code_; }

  // The executable, "codefd=0", "confirmconsent=false", "-prelogin", "onBootLaunched=true"; the code file
  // beside the unit, readable by the login window's account alone, is its standard input.
  LaunchUnit plistContent() const;

  StepInstall install() override;
  // Nothing is left to do with the process's own rights.
  std::optional<std::string> finishInstall() override;

  // The commands that take the installed unit away again; none when it is not installed.
  static std::vector<PrivilegedCommand> uninstallCommands(const UnitLocations& locations);

 private:
  std::string code_;
  UnitLocations locations_;
  std::optional<PrivateTemporaryFolder> temporary_;
};

}  // namespace orvanta
