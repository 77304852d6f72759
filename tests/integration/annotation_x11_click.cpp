// Kept apart from the tests: the X headers' macros clash with the test framework's and Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orvanta::test {

bool fakeClick(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

}  // namespace orvanta::test
