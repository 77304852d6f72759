#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/control/reboot/launch_unit.h"
#include "client/control/reboot/private_temporary_folder.h"
#include "client/control/reboot/reboot_configuration_step.h"
#include "client/control/reboot/unit_locations.h"

namespace orvanta {

// Starts this program again with the session code when a user logs in after the restart: a user unit of this
// user (`sameuser`), or one installed for every user (`crossuser`).
//
// sameuser: install asks for administrator rights only to take away a unit an earlier `crossuser` run
// installed for everyone; finishInstall writes and enables the user's own unit and its code file. crossuser:
// install prepares the unit in a private temporary folder and returns the commands that put it into the
// global unit folder, with a code file only the session's user may read, and enable it; finishInstall takes
// away the user's own unit, which would hide it.
//
// The unit installed for every user starts only for the session's user (`UnitLocations::sessionUser`): the
// relaunched client joins without asking for consent, which no other account gave.
class RunAtLoginConfigurationStep final : public RebootConfigurationStep {
 public:
  static constexpr std::string_view kLabel = "com.orvanta.support.launchonlogin.plist";

  RunAtLoginConfigurationStep(std::string code,
                              LoginConfigurationMode mode,
                              UnitLocations locations = UnitLocations::standard());

  const std::string& code() const { return code_; }
  LoginConfigurationMode mode() const { return mode_; }

  // The executable, "codefd=0", "confirmconsent=false", "onBootLaunched=true"; the code file beside the unit
  // is its standard input.
  LaunchUnit plistContent() const;

  StepInstall install() override;
  std::optional<std::string> finishInstall() override;

 private:
  std::string code_;
  LoginConfigurationMode mode_;
  UnitLocations locations_;
  std::optional<PrivateTemporaryFolder> temporary_;
};

}  // namespace orvanta
