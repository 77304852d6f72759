#include "platform/x11/x11_support.h"

#include <X11/Xlib.h>

#include <mutex>
#include <shared_mutex>
#include <string>

#include "base/log/log.h"

namespace platform::x11 {

namespace {

std::mutex trapLock;
int trappedError = 0;

std::shared_mutex& connectionsLock() {
  static std::shared_mutex lock;
  return lock;
}

int recordError(Display*, XErrorEvent* event) {
  if (trappedError == 0)
    trappedError = event->error_code;
  return 0;
}

// Xlib's own handler ends the process on any error. An error here is a request that raced the server's state
// (a device unplugged while we held it, a window that closed): logged, and the program goes on.
int logError(Display*, XErrorEvent* event) {
  platform::log(LogLevel::warning, "X11",
                "X error " + std::to_string(event->error_code) + " for request " +
                    std::to_string(event->request_code) + "." + std::to_string(event->minor_code));
  return 0;
}

}  // namespace

void initThreads() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetErrorHandler(logError);
  });
}

Display* openDisplay() {
  initThreads();
  return XOpenDisplay(nullptr);
}

void closeDisplay(Display* display) {
  if (display == nullptr)
    return;
  std::unique_lock guard(connectionsLock());
  XCloseDisplay(display);
}

ConnectionUse::ConnectionUse() : lock_(connectionsLock()) {}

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
