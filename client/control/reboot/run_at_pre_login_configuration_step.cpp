#include "client/control/reboot/run_at_pre_login_configuration_step.h"

#include <sys/stat.h>

#include <utility>

#include "client/control/reboot/unit_files.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kRunAtPreLoginConfigurationStepComponent = "RebootOSUtils";

// Whether only root can change what runs from `executable`: the file and every folder above it belong to root
// and are not writable by group or others.
std::optional<std::string> untrustedPart(const std::filesystem::path& executable) {
  if (!executable.is_absolute())
    return executable.string();
  for (auto path = executable.lexically_normal();; path = path.parent_path()) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != 0 ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
      return path.string();
    if (path == path.root_path())
      return std::nullopt;
  }
}

}  // namespace

RunAtPreLoginConfigurationStep::RunAtPreLoginConfigurationStep(std::string code, UnitLocations locations)
    : code_(std::move(code)), locations_(std::move(locations)) {}

LaunchUnit RunAtPreLoginConfigurationStep::plistContent() const {
  LaunchUnit unit;
  unit.label = std::string(kLabel);
  unit.programArguments = {locations_.executable.string(), "codefd=0", "confirmconsent=false", "-prelogin",
                           "onBootLaunched=true"};
  unit.loginWindow = true;
  unit.onlyForUser = locations_.loginWindowUser.value_or("");
  unit.standardInputFile = (locations_.globalUnitFolder / unit.codeFileName()).lexically_normal().string();
  return unit;
}

StepInstall RunAtPreLoginConfigurationStep::install() {
  std::optional<std::string> failure;
  if (auto part = untrustedPart(locations_.executable)) {
    failure = "the login window will not start " + locations_.executable.string() + ": " + *part +
              " may be changed by users other than root";
  } else if (!locations_.loginWindowUser) {
    failure = "no login-window account was found";
  }
  StepInstall result;
  if (failure)
    result.error = failure;
  else
    result = unit_files::installGlobally(plistContent(), code_, *locations_.loginWindowUser,
                                         locations_.globalUnitFolder, temporary_);
  if (result.error)
    Logging::shared().logger().error(kRunAtPreLoginConfigurationStepComponent,
                                     "Installing prelogin step for reboot failed: " + *result.error);
  return result;
}

std::optional<std::string> RunAtPreLoginConfigurationStep::finishInstall() {
  temporary_.reset();
  return std::nullopt;
}

std::vector<PrivilegedCommand> RunAtPreLoginConfigurationStep::uninstallCommands(
    const UnitLocations& locations) {
  LaunchUnit unit;
  unit.label = std::string(kLabel);
  return unit_files::uninstallGlobally(unit, locations.globalUnitFolder);
}

}  // namespace orvanta
