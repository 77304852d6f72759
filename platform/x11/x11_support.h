#pragma once

#include <functional>
#include <string>

// Helpers shared by the X11 implementations; nothing outside the platform layers includes this header.
typedef struct _XDisplay Display;

namespace platform::x11 {

// Makes Xlib safe for several threads; call before the first XOpenDisplay of the process.
void initThreads();

// Runs `work` while X protocol errors are recorded instead of ending the process (Xlib's default). Gives the
// first error code seen (0 when none). The handler is process-wide, so calls are serialised.
int withErrorTrap(Display* display, const std::function<void()>& work);

// An XOpenDisplay(nullptr) with threads initialised; null when no server answers.
Display* openDisplay();

}  // namespace platform::x11
