#pragma once

#include <memory>
#include <string>

#include "client/media/input/executable_event.h"
#include "client/media/input/remote_command_logging.h"
#include "client/media/input/remote_shell.h"

namespace orvanta {

// A remote shell command of the technician, run to its end on the executing thread. Its start and its result
// are recorded in the activity log (when the recorder is connected); its output goes to the application log at
// debug level only and is not sent anywhere.
class RCShellEvent final : public ExecutableEvent {
 public:
  RCShellEvent(std::string command,
               bool keepTerminal,
               std::string cli,
               std::string role,
               std::weak_ptr<RemoteCommandLogging> enhancedLogging,
               std::shared_ptr<RemoteShell> shell);

  // Runs `command` with bash as one argument ("/bin/bash -l -c <command>"), or in a terminal window with
  // `keepTerminal`.
  void execute(OVIO& input) override;

  std::string command;
  bool keepTerminal;
  std::string capturedStandardOutput;
  std::string capturedStandardError;
  std::string commandId;  // a new UUID per command
  std::string cli;
  std::string role;
  std::weak_ptr<RemoteCommandLogging> enhancedLogging;

  // The capture log's form of one text: at most 4096 characters, with a note of the full size when cut.
  static std::string capturedForLog(const std::string& text);

 private:
  std::shared_ptr<RemoteShell> shell_;
};

}  // namespace orvanta
