#include "platform/input/x11_event_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>

#include "platform/x11/x11_support.h"

namespace platform::x11 {

X11EventThread::~X11EventThread() {
  stop();
}

bool X11EventThread::start(Display* display, Handler handler) {
  if (display == nullptr || thread_.joinable())
    return false;
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    x11::closeDisplay(display);
    return false;
  }
  display_ = display;
  handler_ = std::move(handler);
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
  return true;
}

void X11EventThread::stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    wake();
    thread_.join();
  }
  if (display_ != nullptr) {
    x11::closeDisplay(display_);
    display_ = nullptr;
  }
  if (wakeFd_ >= 0) {
    close(wakeFd_);
    wakeFd_ = -1;
  }
}

bool X11EventThread::run(const std::function<void(Display*)>& work) {
  return post([&work](Display* display) {
    ConnectionUse use;
    work(display);
  });
}

bool X11EventThread::post(const std::function<void(Display*)>& work) {
  if (onThread()) {
    work(display_);
    return true;
  }
  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool done = false;
  bool ran = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!thread_.joinable() || stopping_)
      return false;
    tasks_.push_back([&] {
      work(display_);
      std::lock_guard<std::mutex> doneGuard(doneLock);
      ran = true;
      done = true;
      doneSignal.notify_all();
    });
  }
  wake();
  std::unique_lock<std::mutex> doneGuard(doneLock);
  doneSignal.wait(doneGuard, [&] { return done; });
  return ran;
}

bool X11EventThread::sync() {
  return post([this](Display* display) {
    {
      ConnectionUse use;
      XSync(display, False);
    }
    drain();
  });
}

void X11EventThread::drain() {
  for (;;) {
    // Reading turns extension events into Xlib's form through the extension's shared data: under a use. The
    // handler runs outside it, since it may call out to code that waits for a close.
    XEvent event;
    bool cookie = false;
    {
      ConnectionUse use;
      if (XPending(display_) <= 0)
        return;
      XNextEvent(display_, &event);
      cookie = event.type == GenericEvent && XGetEventData(display_, &event.xcookie);
    }
    if (handler_)
      handler_(display_, event);
    if (cookie)
      XFreeEventData(display_, &event.xcookie);
  }
}

void X11EventThread::wake() {
  uint64_t one = 1;
  if (wakeFd_ >= 0)
    (void)!write(wakeFd_, &one, sizeof one);
}

void X11EventThread::loop() {
  int xFd = ConnectionNumber(display_);
  bool serverGone = false;
  for (;;) {
    std::vector<std::function<void()>> tasks;
    bool stopping = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      tasks.swap(tasks_);
      stopping = stopping_;
    }
    for (auto& task : tasks)
      task();
    if (stopping) {
      // Tasks queued after the stop flag was read still have waiters: run them so nobody waits forever.
      std::lock_guard<std::mutex> guard(lock_);
      for (auto& task : tasks_)
        task();
      tasks_.clear();
      return;
    }
    // Tasks may have read events into Xlib's queue (XSync does): drain it before sleeping.
    if (!serverGone)
      drain();
    // After the server has gone only the wake-up is watched; the owner is expected to stop us.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {xFd, POLLIN, 0}};
    int ready = poll(fds, serverGone ? 1 : 2, -1);
    if (ready < 0 && errno != EINTR) {
      // Keep serving tasks and the stop request rather than leave a waiter behind; do not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      (void)!read(wakeFd_, &count, sizeof count);
    }
    if (!serverGone && (fds[1].revents & (POLLHUP | POLLERR)))
      serverGone = true;
  }
}

}  // namespace platform::x11
