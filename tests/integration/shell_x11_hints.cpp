// Kept apart from the Qt and GoogleTest headers: Xlib's macros clash with both.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>

namespace orvanta::test {

std::pair<int, int> minimumSizeHint(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return {0, 0};
  XSizeHints hints{};
  long supplied = 0;
  std::pair<int, int> result{0, 0};
  if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PMinSize))
    result = {hints.min_width, hints.min_height};
  XCloseDisplay(display);
  return result;
}

std::pair<int, int> rootPosition(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return {-1, -1};
  int x = -1;
  int y = -1;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XCloseDisplay(display);
  return {x, y};
}

}  // namespace orvanta::test
