#pragma once

#include <functional>

namespace platform::net {

// The process's one network thread: a Qt event loop that owns every network object (HTTP manager, WebSockets,
// timers of the socket engine). Work reaches it only through `post`; nothing on it may block for long, so
// heartbeats are answered whatever the rest of the program does.
class NetworkThread final {
 public:
  // Started on first use and kept for the life of the process. The program makes its Qt application object
  // before the first use; without one, a bare one is made on the calling thread.
  static NetworkThread& shared();

  // Runs `work` on the network thread, after what was posted before. Safe from any thread, also from the
  // network thread itself (then it runs later, never inline). Work that throws is logged under "Network" and
  // the thread goes on.
  void post(std::function<void()> work);

  bool isCurrent() const;

  // Runs what was posted, deletes the thread's objects and ends the thread (waiting 5 s at most). Registered
  // as work for the end of the process; nothing may be posted afterwards.
  void stop();

  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  NetworkThread();
  ~NetworkThread() = delete;

  Impl* impl_;
};

}  // namespace platform::net
