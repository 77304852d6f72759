#include "client/control/reboot/reboot_os_utils.h"

#include <utility>

#include "client/control/reboot/privileged_commands.h"
#include "client/control/reboot/run_at_pre_login_configuration_step.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kRebootOsUtilsComponent = "RebootOSUtils";

}  // namespace

RebootOSUtils& RebootOSUtils::shared() {
  static RebootOSUtils* instance = new RebootOSUtils();
  return *instance;
}

RebootOSUtils::Steps RebootOSUtils::installedSteps() const {
  std::lock_guard lock(mutex_);
  return installedSteps_;
}

void RebootOSUtils::installSteps(Steps steps,
                                 const std::optional<std::string>& password,
                                 const Completion& completion) {
  {
    std::lock_guard lock(mutex_);
    installedSteps_ = steps;
  }
  std::vector<PrivilegedCommand> commands;
  std::optional<std::string> stepError;
  for (const auto& step : steps) {
    auto result = step->install();
    if (result.error)
      stepError = result.error;
    commands.insert(commands.end(), result.commands.begin(), result.commands.end());
  }
  if (stepError) {
    completion(RebootInstallError{RebootInstallError::Step{*stepError}});
    return;
  }

  std::optional<RebootInstallError> failure;
  if (!commands.empty())
    failure = PrivilegedCommands::run(commands, password);
  if (failure)
    Logging::shared().logger().error(kRebootOsUtilsComponent,
                                     "Install prelogin error: " + failure->description());
  completion(std::move(failure));

  for (const auto& step : steps) {
    if (auto error = step->finishInstall())
      Logging::shared().logger().warning(kRebootOsUtilsComponent, "Relaunch step not finished: " + *error);
  }
}

std::optional<RebootInstallError> RebootOSUtils::removeLoginWindowStep(
    const std::optional<std::string>& password,
    const UnitLocations& locations) {
  auto commands = RunAtPreLoginConfigurationStep::uninstallCommands(locations);
  if (commands.empty())
    return std::nullopt;
  auto failure = PrivilegedCommands::run(commands, password);
  if (failure)
    Logging::shared().logger().error(kRebootOsUtilsComponent,
                                     "Removing the login-window unit failed: " + failure->description());
  return failure;
}

}  // namespace orvanta
