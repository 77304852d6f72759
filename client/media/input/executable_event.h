#pragma once

#include <cstdint>

namespace orvanta {

class OVIO;

// The command families the remote-control loop executes. Commands are one-shot: made per technician message,
// executed at most once, then dropped. Whoever runs a command hands it `input`, where it posts what it types,
// pastes, clicks or presses.

// Text, paste, focus and shell commands: run to their end (the shell command waits for its process).
class ExecutableEvent {
 public:
  virtual ~ExecutableEvent() = default;
  virtual void execute(OVIO& input) = 0;
};

// Mouse commands, placed on a display: `display` is the streamed display's id (see platform/x11/display_list.h)
// and `flags` the loop's modifier flags (see modifier_flags.h).
class ExecutableMouseEvent {
 public:
  virtual ~ExecutableMouseEvent() = default;
  virtual void execute(OVIO& input, uint32_t display, uint64_t flags) = 0;
};

// Key commands; `flags` are the loop's modifier flags.
class ExecutableKeyboardEvent {
 public:
  virtual ~ExecutableKeyboardEvent() = default;
  virtual void execute(OVIO& input, uint64_t flags) = 0;
};

}  // namespace orvanta
