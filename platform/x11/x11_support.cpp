#include "platform/x11/x11_support.h"

#include <X11/Xlib.h>

#include <mutex>

namespace platform::x11 {

namespace {

std::mutex trapLock;
int trappedError = 0;

int recordError(Display*, XErrorEvent* event) {
  if (trappedError == 0)
    trappedError = event->error_code;
  return 0;
}

}  // namespace

void initThreads() {
  static std::once_flag once;
  std::call_once(once, [] { XInitThreads(); });
}

Display* openDisplay() {
  initThreads();
  return XOpenDisplay(nullptr);
}

int withErrorTrap(Display* display, const std::function<void()>& work) {
  std::lock_guard<std::mutex> guard(trapLock);
  XSync(display, False);
  trappedError = 0;
  auto previous = XSetErrorHandler(recordError);
  work();
  XSync(display, False);
  XSetErrorHandler(previous);
  return trappedError;
}

}  // namespace platform::x11
