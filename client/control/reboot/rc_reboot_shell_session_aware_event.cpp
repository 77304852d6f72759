#include "client/control/reboot/rc_reboot_shell_session_aware_event.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "client/collaboration/enhanced_logging_service.h"
#include "client/control/reboot/privileged_commands.h"
#include "client/control/reboot/run_at_login_configuration_step.h"
#include "client/control/reboot/run_at_pre_login_configuration_step.h"
#include "client/framework/system/system_utilities.h"
#include "client/logging/logging.h"
#include "base/log/secret_mask.h"

namespace orvanta {

namespace {

constexpr std::string_view kRcRebootShellSessionAwareEventComponent = "RCRebootShellSessionAwareEvent";
constexpr auto kRestartDelay = std::chrono::milliseconds(1500);

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

void runRebootShellCommand(bool fileVault,
                           const std::string& password,
                           const std::function<void()>& terminateApplication) {
  logger().info(
      kRcRebootShellSessionAwareEventComponent,
      std::string("Launching reboot shell command with fileVault; ") + (fileVault ? "true" : "false"));
  if (fileVault)
    logger().info(kRcRebootShellSessionAwareEventComponent,
                  "The disk is encrypted: it will ask for its passphrase when the computer starts.");
  if (!PrivilegedCommands::launch({"systemctl", "reboot"}, password))
    logger().error(kRcRebootShellSessionAwareEventComponent, "Could not start the restart.");
  if (terminateApplication)
    terminateApplication();
}

}  // namespace

RCRebootShellSessionAwareEvent::Environment RCRebootShellSessionAwareEvent::Environment::standard() {
  Environment environment;
  environment.rebootOSUtils = &RebootOSUtils::shared();
  environment.scheduler = Scheduler::system();
  environment.isFileVaultEnabled = [] { return SystemUtilities::isFileVaultEnabled(); };
  environment.terminateApplication = [] { ::kill(::getpid(), SIGTERM); };
  environment.locations = UnitLocations::standard();
  return environment;
}

RCRebootShellSessionAwareEvent::RCRebootShellSessionAwareEvent(
    std::string command,
    bool keepTerminal,
    std::weak_ptr<EnhancedLoggingService> enhancedLogging,
    Environment environment)
    : command_(std::move(command)),
      keepTerminal_(keepTerminal),
      enhancedLogging_(std::move(enhancedLogging)),
      environment_(std::move(environment)) {}

std::optional<std::string> RCRebootShellSessionAwareEvent::password() const {
  auto first = command_.find('\'');
  if (first == std::string::npos)
    return std::nullopt;
  auto end = command_.find('\'', first + 1);
  return command_.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
}

void RCRebootShellSessionAwareEvent::handleAgentRebootRequest(const std::string& code,
                                                              const Completion& completion) {
  auto secret = password();
  if (!secret) {
    completion(RebootError{RebootError::PasswordNotFound{command_}});
    return;
  }
  logger().info(kRcRebootShellSessionAwareEventComponent,
                "Handling agent reboot request for session: " + platform::maskSecret(code));

  if (environment_.rebootOSUtils->createPreAndLoginPlistsEnabled()) {
    RebootOSUtils::Steps steps = {
        std::make_shared<RunAtPreLoginConfigurationStep>(code, environment_.locations),
        std::make_shared<RunAtLoginConfigurationStep>(code, LoginConfigurationMode::crossuser,
                                                      environment_.locations),
    };
    environment_.rebootOSUtils->installSteps(
        std::move(steps), secret, [&](std::optional<RebootInstallError> failure) {
          if (failure)
            completion(RebootError{RebootError::CouldNotReboot{*failure}});
          else
            execute(*secret, completion);
        });
    return;
  }
  if (auto failure = PrivilegedCommands::checkPassword(*secret)) {
    completion(RebootError{RebootError::CouldNotReboot{*failure}});
    return;
  }
  execute(*secret, completion);
}

void RCRebootShellSessionAwareEvent::execute(const std::string& password, const Completion& completion) {
  bool fileVault = environment_.isFileVaultEnabled ? environment_.isFileVaultEnabled() : false;
  if (auto service = enhancedLogging_.lock())
    service->logRemoteCommand("", "", "Execute command", "Reboot with password");
  else
    logger().error(kRcRebootShellSessionAwareEventComponent, "enhancedLogging is nil");
  environment_.scheduler->schedule(kRestartDelay,
                                   [fileVault, password, terminate = environment_.terminateApplication] {
                                     runRebootShellCommand(fileVault, password, terminate);
                                   });
  completion(std::nullopt);
}

}  // namespace orvanta
