#pragma once

#include <functional>
#include <shared_mutex>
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

// Closes a connection of `openDisplay`. The extension libraries (XShm, DAMAGE, Composite, RandR, XInput...)
// find a connection's data through a cache shared by every connection of the process, read without a lock:
// a connection closed while another thread makes an extension call on its own connection can have that call
// read the freed entry. A close therefore waits until no `ConnectionUse` is held.
void closeDisplay(Display* display);

// Held around the extension calls of a thread that uses its own connection while others may close theirs,
// including the reading of events on a connection that uses an extension (XPending, XNextEvent, XSync and any
// round trip convert the extension's events through the same shared data). Not held while blocked waiting
// for events, nor around calls out to code that may wait for a close. Hold one at a time, and never around a
// `closeDisplay` (the close would wait on itself).
class ConnectionUse {
 public:
  ConnectionUse();

 private:
  std::shared_lock<std::shared_mutex> lock_;
};

}  // namespace platform::x11
