#pragma once

#include <string>
#include <vector>

// The top-level windows of the X server the tests run (DISPLAY). Link X11 to use it.
namespace orvanta::test {

// One window directly under the root (there is no window manager to reparent it): its title
// (_NET_WM_NAME), place, whether it is viewable, the process that made it (_NET_WM_PID, 0 when unset) and the
// window it is transient for (WM_TRANSIENT_FOR, 0 when unset).
struct XWindowInfo {
  unsigned long id = 0;
  std::string title;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
  long pid = 0;
  unsigned long transientFor = 0;
};

// Every child of the root window, bottom to top; empty when the display cannot be opened.
std::vector<XWindowInfo> topLevelWindows();

}  // namespace orvanta::test
