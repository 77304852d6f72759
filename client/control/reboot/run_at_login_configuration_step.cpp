#include "client/control/reboot/run_at_login_configuration_step.h"

#include <system_error>
#include <utility>

#include "client/control/reboot/child_process.h"
#include "client/control/reboot/unit_files.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kRunAtLoginConfigurationStepComponent = "RebootOSUtils";

}  // namespace

RunAtLoginConfigurationStep::RunAtLoginConfigurationStep(std::string code,
                                                         LoginConfigurationMode mode,
                                                         UnitLocations locations)
    : code_(std::move(code)), mode_(mode), locations_(std::move(locations)) {}

LaunchUnit RunAtLoginConfigurationStep::plistContent() const {
  LaunchUnit unit;
  unit.label = std::string(kLabel);
  unit.programArguments = {locations_.executable.string(), "codefd=0", "confirmconsent=false",
                           "onBootLaunched=true"};
  if (mode_ == LoginConfigurationMode::crossuser) {
    // Only the account that approved the session may read its code, and only its login continues the
    // session.
    unit.onlyForUser = locations_.sessionUser;
    unit.standardInputFile = (locations_.globalUnitFolder / unit.codeFileName()).lexically_normal().string();
  } else {
    unit.standardInputFile = (locations_.userUnitFolder / unit.codeFileName()).lexically_normal().string();
  }
  return unit;
}

StepInstall RunAtLoginConfigurationStep::install() {
  switch (mode_) {
    case LoginConfigurationMode::sameuser:
      // A unit an earlier run installed for every user would start a second copy at this user's login.
      return {unit_files::uninstallGlobally(plistContent(), locations_.globalUnitFolder), std::nullopt};
    case LoginConfigurationMode::crossuser: {
      auto result = unit_files::installGlobally(plistContent(), code_, locations_.sessionUser,
                                                locations_.globalUnitFolder, temporary_);
      if (result.error)
        Logging::shared().logger().error(kRunAtLoginConfigurationStepComponent,
                                         "Temporary login unit failed: " + *result.error);
      return result;
    }
  }
  return {};
}

std::optional<std::string> RunAtLoginConfigurationStep::finishInstall() {
  temporary_.reset();
  auto unit = plistContent();
  if (mode_ == LoginConfigurationMode::sameuser) {
    if (auto failure = unit_files::write(unit, code_, locations_.userUnitFolder))
      return failure;
    auto enabled = ChildProcess::run({"systemctl", "--user", "enable", unit.unitName()});
    if (!enabled.succeeded())
      return "could not enable " + unit.unitName() + ": " + enabled.output;
    return std::nullopt;
  }
  // The user's own unit of the same name would hide the one installed for every user.
  std::error_code error;
  auto unitFile = locations_.userUnitFolder / unit.unitName();
  if (std::filesystem::exists(std::filesystem::symlink_status(unitFile, error)))
    ChildProcess::run({"systemctl", "--user", "disable", unit.unitName()});
  std::filesystem::remove(unitFile, error);
  std::filesystem::remove(locations_.userUnitFolder / unit.plistName(), error);
  std::filesystem::remove(locations_.userUnitFolder / unit.codeFileName(), error);
  return std::nullopt;
}

}  // namespace orvanta
