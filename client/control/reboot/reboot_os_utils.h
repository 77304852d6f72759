#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/control/reboot/reboot_configuration_step.h"
#include "client/control/reboot/reboot_install_error.h"
#include "client/control/reboot/unit_locations.h"

namespace orvanta {

// Prepares the relaunch of the client after a restart from a list of steps: each step's privileged commands
// run together once (`sudo` with the caller's password, else `pkexec`), the rest with the process's own
// rights. The whole mechanism sits behind a switch; callers install steps only while it is on.
//
// Threads: `installSteps` runs synchronously on the caller's thread (and blocks it while an authentication
// prompt is shown); the switch and `installedSteps` may be read from any thread.
class RebootOSUtils final {
 public:
  using Steps = std::vector<std::shared_ptr<RebootConfigurationStep>>;
  using Completion = std::function<void(std::optional<RebootInstallError>)>;

  static RebootOSUtils& shared();
  RebootOSUtils() = default;

  RebootOSUtils(const RebootOSUtils&) = delete;
  RebootOSUtils& operator=(const RebootOSUtils&) = delete;

  // On when the shared instance is made.
  bool createPreAndLoginPlistsEnabled() const { return createPreAndLoginPlistsEnabled_; }
  void setCreatePreAndLoginPlistsEnabled(bool enabled) { createPreAndLoginPlistsEnabled_ = enabled; }

  // The steps of the last `installSteps`.
  Steps installedSteps() const;

  // Keeps the steps as `installedSteps`; asks every step for its privileged commands; a step that fails ends
  // the run with `step` before anything privileged runs and before any step finishes. Otherwise runs the
  // commands (none: no prompt), calls `completion` (`appleScript` when they failed), and then has every step
  // finish its work, whatever the commands did.
  void installSteps(Steps steps, const std::optional<std::string>& password, const Completion& completion);

  // Takes the login-window unit away when it is installed, so the login window stops starting the client.
  static std::optional<RebootInstallError> removeLoginWindowStep(
      const std::optional<std::string>& password,
      const UnitLocations& locations = UnitLocations::standard());

 private:
  std::atomic<bool> createPreAndLoginPlistsEnabled_{true};
  mutable std::mutex mutex_;
  Steps installedSteps_;
};

}  // namespace orvanta
