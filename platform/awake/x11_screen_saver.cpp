#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>

#include "platform/awake/display_wake.h"
#include "base/log/log.h"
#include "platform/x11/x11_support.h"

namespace platform::awake {
namespace {

constexpr std::string_view kX11ScreenSaverComponent = "Awake";

// The extension with its suspension request (version 1.1 on). Under a `ConnectionUse`.
bool hasScreenSaverExtension(Display* display, int* eventBase = nullptr) {
  int events = 0;
  int errors = 0;
  if (!XScreenSaverQueryExtension(display, &events, &errors))
    return false;
  int major = 0;
  int minor = 0;
  if (!XScreenSaverQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 1))
    return false;
  if (eventBase)
    *eventBase = events;
  return true;
}

// The suspension lives as long as this connection does.
class Suspension final : public AwakeHold {
 public:
  explicit Suspension(Display* display) : display_(display) {}
  ~Suspension() override {
    {
      x11::ConnectionUse use;
      x11::withErrorTrap(display_, [this] {
        XScreenSaverSuspend(display_, False);
        XSync(display_, False);
      });
    }
    x11::closeDisplay(display_);
  }

 private:
  Display* display_;
};

// A thread that reads the screen saver's notifications from a connection of its own until it is told to stop
// through the pipe.
class WakeWatch final : public AwakeHold {
 public:
  WakeWatch(Display* display, int eventBase, std::function<void()> woke) : display_(display) {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
      stopPipe_[0] = stopPipe_[1] = -1;
      return;
    }
    thread_ = std::thread([this, eventBase, woke = std::move(woke)] { run(eventBase, woke); });
  }
  ~WakeWatch() override {
    if (stopPipe_[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] auto written = ::write(stopPipe_[1], &byte, 1);
    }
    if (thread_.joinable())
      thread_.join();
    for (int fd : stopPipe_)
      if (fd >= 0)
        ::close(fd);
    x11::closeDisplay(display_);
  }

 private:
  void run(int eventBase, const std::function<void()>& woke) {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (;;) {
      // Reading converts the extension's events through its shared data: under a use, and the callback after
      // it, since it may wait on code that closes a connection.
      int wakes = 0;
      {
        x11::ConnectionUse use;
        while (XPending(display_) > 0) {
          XEvent event;
          XNextEvent(display_, &event);
          if (event.type != eventBase + ScreenSaverNotify)
            continue;
          const auto* notify = reinterpret_cast<const XScreenSaverNotifyEvent*>(&event);
          if (notify->state == ScreenSaverOff)
            ++wakes;
        }
      }
      for (; wakes > 0 && woke; --wakes)
        woke();
      if (::poll(fds, 2, -1) < 0)
        continue;
      if (fds[1].revents != 0)
        return;
      if (fds[0].revents & (POLLERR | POLLHUP)) {
        platform::log(LogLevel::warning, kX11ScreenSaverComponent,
                      "The X server connection of the wake watch ended");
        return;
      }
    }
  }

  Display* display_;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
};

class XlibScreenSaver final : public X11ScreenSaver {
 public:
  std::unique_ptr<AwakeHold> suspend() override {
    Display* display = x11::openDisplay();
    if (!display)
      return nullptr;
    bool present = false;
    int error = 0;
    {
      x11::ConnectionUse use;
      present = hasScreenSaverExtension(display);
      if (present) {
        error = x11::withErrorTrap(display, [display] {
          XScreenSaverSuspend(display, True);
          XSync(display, False);
        });
      }
    }
    if (!present) {
      x11::closeDisplay(display);
      return nullptr;
    }
    if (error != 0) {
      platform::log(LogLevel::warning, kX11ScreenSaverComponent,
                    "The X server refused to suspend its screen saver");
      x11::closeDisplay(display);
      return nullptr;
    }
    return std::make_unique<Suspension>(display);
  }

  void resetAndPowerOn() override {
    Display* display = x11::openDisplay();
    if (!display)
      return;
    {
      x11::ConnectionUse use;
      x11::withErrorTrap(display, [display] {
        int eventBase = 0;
        int errorBase = 0;
        if (DPMSQueryExtension(display, &eventBase, &errorBase) && DPMSCapable(display))
          DPMSForceLevel(display, DPMSModeOn);
        XResetScreenSaver(display);
        XForceScreenSaver(display, ScreenSaverReset);
        XSync(display, False);
      });
    }
    x11::closeDisplay(display);
  }

  std::unique_ptr<AwakeHold> watchWakes(std::function<void()> woke) override {
    Display* display = x11::openDisplay();
    if (!display)
      return nullptr;
    int eventBase = 0;
    bool present = false;
    {
      x11::ConnectionUse use;
      present = hasScreenSaverExtension(display, &eventBase);
      if (present) {
        x11::withErrorTrap(display, [display] {
          XScreenSaverSelectInput(display, DefaultRootWindow(display), ScreenSaverNotifyMask);
          XSync(display, False);
        });
      }
    }
    if (!present) {
      x11::closeDisplay(display);
      return nullptr;
    }
    return std::make_unique<WakeWatch>(display, eventBase, std::move(woke));
  }
};

}  // namespace

std::shared_ptr<X11ScreenSaver> makeX11ScreenSaver() {
  return std::make_shared<XlibScreenSaver>();
}

}  // namespace platform::awake
