#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

// Internal to platform/input: nothing outside it includes this header.
namespace platform::x11 {

// One X connection used by one thread only: every request goes through `run` (executed on the thread), and
// events are read and handed to the handler there. Keeping the connection to one thread avoids the lost
// wake-ups of a reader blocked in poll while another thread's XSync moves events into Xlib's queue.
// The thread holds a `ConnectionUse` while it reads events and while `run` work runs, never while it waits;
// the handler runs without one and holds its own around the requests it makes, not around calls out.
class X11EventThread final {
 public:
  // Called on the thread for each event, outside any `ConnectionUse`; generic (XInput2) events come with their
  // data already fetched.
  using Handler = std::function<void(Display*, XEvent&)>;

  X11EventThread() = default;
  ~X11EventThread();
  X11EventThread(const X11EventThread&) = delete;
  X11EventThread& operator=(const X11EventThread&) = delete;

  // Takes the connection (closed by stop) and starts the thread.
  bool start(Display* display, Handler handler);
  // Ends the thread and closes the connection; the handler does not run after it returns. Not from the
  // thread.
  void stop();
  // Runs the work on the thread under a `ConnectionUse` and waits for it; inline when called on the thread
  // itself (then not from inside another use). The work must not wait for anything that may be closing a
  // connection. False when the thread is not running (then the work did not run).
  bool run(const std::function<void(Display*)>& work);
  bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Makes a round trip and hands every event that arrived before its reply to the handler before returning:
  // afterwards the handler has seen everything the server sent us before the call. False when not running.
  bool sync();

 private:
  // As `run`, without the use.
  bool post(const std::function<void(Display*)>& work);
  void loop();
  void drain();
  void wake();

  Display* display_ = nullptr;
  Handler handler_;
  std::thread thread_;
  int wakeFd_ = -1;
  std::mutex lock_;
  std::vector<std::function<void()>> tasks_;
  bool stopping_ = false;
};

}  // namespace platform::x11
