#pragma once

#include <memory>
#include <string>

namespace orvanta {

class ExecutableEvent;
class ExecutableMouseEvent;
class RCKeyboardEvent;
class RemoteCommandLogging;
class RemoteShell;

// A restart command ("shutdown" in its text) as the "rc" channel reads it. The loop makes the session-aware
// restart event of it (which lives above the transport, beside the relaunch units) with the enhanced-logging
// service, and runs it with the session identifier.
struct RemoteRestartCommand {
  std::string command;
  bool keepTerminal = false;

  bool operator==(const RemoteRestartCommand&) const = default;
};

// What a shell command of the technician runs with: the command agent's shell and the enhanced-logging
// service's link to the activity recorder (both may be absent; the command then reports the failure itself).
struct RemoteShellEnvironment {
  std::shared_ptr<RemoteShell> shell;
  std::weak_ptr<RemoteCommandLogging> enhancedLogging;
};

// The remote-control loop as the "rc" channel feeds it. Called on the socket queue. The loop executes every
// kind only while remote control runs and drops it silently otherwise: pointer and key events at once on the
// calling thread, commands asynchronously.
class RemoteControlChannelDelegate {
 public:
  virtual ~RemoteControlChannelDelegate() = default;

  // Paste, text and shell commands.
  virtual void executeCommand(std::shared_ptr<ExecutableEvent> event) = 0;
  // The restart command, which also needs the session identifier.
  virtual void executeSessionAwareCommand(RemoteRestartCommand command) = 0;
  // Pointer and wheel events.
  virtual void executeMouseEvent(std::shared_ptr<ExecutableMouseEvent> event) = 0;
  virtual void executeKeyboardEvent(std::shared_ptr<RCKeyboardEvent> event) = 0;
  // Empties the set of held modifier keys (the technician's window lost the focus).
  virtual void clearModifiers() = 0;
  // Asked once per shell command, when the channel makes it.
  virtual RemoteShellEnvironment shellEnvironment() = 0;
};

}  // namespace orvanta
