#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/scheduler.h"
#include "client/control/reboot/reboot_error.h"
#include "client/control/reboot/reboot_os_utils.h"
#include "client/control/reboot/unit_locations.h"

namespace orvanta {

class EnhancedLoggingService;

// The technician's restart command. The command text carries the administrator's password between
// apostrophes; the client checks it, prepares its relaunch when that is switched on, records the command in
// the activity log, reports success, and 1.5 s later restarts the computer (`systemctl reboot` with
// administrator rights) and quits. The command text itself is never run, and the password reaches no argument
// vector and no log.
//
// Threads: `handleAgentRebootRequest` runs on the caller's thread (the socket's handler queue) and blocks it
// while the password is checked; the restart runs on the scheduler's thread.
class RCRebootShellSessionAwareEvent final {
 public:
  using Completion = std::function<void(std::optional<RebootError>)>;

  struct Environment {
    RebootOSUtils* rebootOSUtils = nullptr;
    std::shared_ptr<Scheduler> scheduler;
    std::function<bool()> isFileVaultEnabled;
    // Asks the application to quit.
    std::function<void()> terminateApplication;
    UnitLocations locations;

    // The shared relaunch utilities, the system scheduler, the disk-encryption state, SIGTERM to this
    // process.
    static Environment standard();
  };

  RCRebootShellSessionAwareEvent(std::string command,
                                 bool keepTerminal,
                                 std::weak_ptr<EnhancedLoggingService> enhancedLogging,
                                 Environment environment = Environment::standard());

  const std::string& command() const { return command_; }
  bool keepTerminal() const { return keepTerminal_; }

  // The text between the first apostrophe and the next one (or the end); nothing without an apostrophe.
  std::optional<std::string> password() const;

  // Checks the password and prepares the relaunch with `code`, then `execute`; `completion` gets the outcome.
  void handleAgentRebootRequest(const std::string& code, const Completion& completion);
  // Records the command, schedules the restart 1.5 s from now and reports success at once.
  void execute(const std::string& password, const Completion& completion);

 private:
  std::string command_;
  bool keepTerminal_;
  std::weak_ptr<EnhancedLoggingService> enhancedLogging_;
  Environment environment_;
};

}  // namespace orvanta
