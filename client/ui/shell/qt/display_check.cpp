#include "client/ui/shell/qt/display_check.h"

#include <cstdlib>
#include <string_view>

// Xlib last: its macros clash with other names.
#include <X11/Xlib.h>

namespace orvanta {

std::optional<std::string> displayProblem() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0' && std::string_view(platform).rfind("xcb", 0) != 0)
    return std::nullopt;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0')
    return "There is no display to show the window on: DISPLAY is not set.";
  Display* display = XOpenDisplay(name);
  if (display == nullptr)
    return "The display " + std::string(name) + " cannot be opened.";
  XCloseDisplay(display);
  return std::nullopt;
}

}  // namespace orvanta
