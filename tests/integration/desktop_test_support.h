#pragma once

#include <ostream>
#include <string>

#include "tests/integration/x11_test_support.h"

// The desktops people run the client on, started on the test's X server: no window manager at all (a bare
// server, a kiosk, a login screen), a plain manager, and managers whose compositor draws every window from
// its own off-screen picture.
namespace orvanta::test {

enum class DesktopKind {
  // No window manager: the program's windows are the root's children where it puts them.
  bare,
  // Xfce's manager with its compositor.
  xfwm4Compositing,
  // openbox, which composites nothing, with picom drawing the screen.
  openboxWithPicom,
};

// A readable name, for test names and messages.
std::string desktopName(DesktopKind kind);
inline void PrintTo(DesktopKind kind, std::ostream* out) {
  *out << desktopName(kind);
}

// The manager (and compositor) of one desktop on $DISPLAY; gone with the object.
class Desktop final {
 public:
  Desktop() = default;
  ~Desktop() { stop(); }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Starts the desktop and waits until it runs: the manager's check window is on the root, and a compositor
  // owns the screen's compositing selection. Empty when it came up, else why not.
  std::string start(DesktopKind kind);
  // Ends it and waits until the compositor has let go of the screen.
  void stop();

 private:
  ChildProcess manager_;
  ChildProcess compositor_;
};

// Whether a compositing manager owns the compositing selection of the default screen of $DISPLAY.
bool compositorRuns();

}  // namespace orvanta::test
