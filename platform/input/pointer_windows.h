#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>

namespace platform {

// Which program owns the window a click at a point of the X screen lands on: the top-level window the server
// routes input there to (windows with an empty input shape, such as click-through overlays, are passed over
// as the server passes over them), and within a window manager's frame the client window it holds.
class PointerWindows {
 public:
  virtual ~PointerWindows() = default;

  // The process id the client window at the root position names (_NET_WM_PID); none when no client window is
  // there, it names no process, or the server cannot be asked. Any thread.
  virtual std::optional<pid_t> processAt(int rootX, int rootY) = 0;
};

// Asks the X server named by $DISPLAY over a connection of its own; null when no server answers.
std::unique_ptr<PointerWindows> makeX11PointerWindows();

}  // namespace platform
