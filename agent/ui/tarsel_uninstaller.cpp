#include "agent/ui/tarsel_uninstaller.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "agent/remover/tarsel_removal.h"
#include "client/logging/logging.h"

extern char** environ;

namespace tarsel {
namespace {

constexpr std::string_view kTarselUninstallerComponent = "TarselUninstaller";

orvanta::ApplicationLogger& logger() {
  return orvanta::Logging::shared().logger();
}

}  // namespace

TarselUninstaller::TarselUninstaller(Options options) : options_(std::move(options)) {}

std::optional<int> TarselUninstaller::runRemoval() {
  // An argument vector, no shell: the removal program is the only argument and takes none itself.
  std::string pkexec = options_.pkexec.string();
  std::string program = options_.removalProgram.string();
  std::vector<char*> argv = {pkexec.data(), program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, pkexec.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void TarselUninstaller::uninstall() {
  const auto status = runRemoval();
  if (!status || *status != 0) {
    // Refused, cancelled, failed or not even started: the agent stays installed and registered.
    logger().error(kTarselUninstallerComponent,
                   status ? "The removal failed (status " + std::to_string(*status) + ")"
                          : std::string("The removal could not be started"));
    if (options_.showError)
      options_.showError(kFailure);
    return;
  }
  // Unregistration first: it reads the device's identifier from the data folder's configuration.
  logger().info(kTarselUninstallerComponent, "Uninstalled; unregistering the device");
  if (options_.unregisterDevice)
    options_.unregisterDevice();
  if (options_.dataFolder) {
    std::string error;
    if (!removeTree(*options_.dataFolder, &error))
      logger().warning(kTarselUninstallerComponent, "The agent's data folder was not removed: " + error);
  }
  if (options_.disableUnit)
    options_.disableUnit();
  if (options_.showUninstalled)
    options_.showUninstalled();
}

}  // namespace tarsel
