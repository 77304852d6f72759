#pragma once

#include <memory>

namespace orvanta {

class ExecutableEvent;
class ExecutableMouseEvent;
class ExecutableSessionAwareEvent;
class RCKeyboardEvent;

// The remote-control loop as the "rc" channel feeds it. Called on the socket queue. The loop executes every
// kind only while remote control runs and drops it silently otherwise: pointer and key events at once on the
// calling thread, commands asynchronously.
class RemoteControlChannelDelegate {
 public:
  virtual ~RemoteControlChannelDelegate() = default;

  // Paste, text and shell commands.
  virtual void executeCommand(std::shared_ptr<ExecutableEvent> event) = 0;
  // The restart command, which also needs the session identifier.
  virtual void executeSessionAwareCommand(std::shared_ptr<ExecutableSessionAwareEvent> event) = 0;
  // Pointer and wheel events.
  virtual void executeMouseEvent(std::shared_ptr<ExecutableMouseEvent> event) = 0;
  virtual void executeKeyboardEvent(std::shared_ptr<RCKeyboardEvent> event) = 0;
  // Empties the set of held modifier keys (the technician's window lost the focus).
  virtual void clearModifiers() = 0;
};

}  // namespace orvanta
