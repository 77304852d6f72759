#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "base/log/log.h"
#include "platform/x11/display_configuration.h"
#include "platform/x11/x11_support.h"

namespace platform {

namespace {

constexpr std::string_view kDisplayConfigurationX11Component = "X11 Display Configuration";

struct ModeInfo {
  std::optional<DisplayMode> mode;
  bool mirrored = false;
};

// The mode of each monitor (by the atom of its name) from the crtc of its first output. Under a
// `ConnectionUse`.
std::map<uint32_t, ModeInfo> monitorModes(Display* display) {
  std::map<uint32_t, ModeInfo> modes;
  Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr)
    return modes;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  for (int i = 0; monitors != nullptr && i < count; ++i) {
    ModeInfo info;
    if (monitors[i].noutput > 0) {
      XRROutputInfo* output = XRRGetOutputInfo(display, resources, monitors[i].outputs[0]);
      if (output != nullptr && output->crtc != None) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
        if (crtc != nullptr) {
          info.mirrored = crtc->noutput > 1;
          for (int m = 0; m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id != crtc->mode)
              continue;
            double refresh = 0;
            if (mode.hTotal != 0 && mode.vTotal != 0)
              refresh = static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * mode.vTotal);
            info.mode = DisplayMode{static_cast<int>(mode.width), static_cast<int>(mode.height), refresh};
            break;
          }
          XRRFreeCrtcInfo(crtc);
        }
      }
      if (output != nullptr)
        XRRFreeOutputInfo(output);
    }
    modes[static_cast<uint32_t>(monitors[i].name)] = info;
  }
  if (monitors != nullptr)
    XRRFreeMonitors(monitors);
  XRRFreeScreenResources(resources);
  return modes;
}

class X11DisplayConfigurationMonitor final : public DisplayConfigurationMonitor {
 public:
  X11DisplayConfigurationMonitor() : list_(makeX11DisplayList()) {}
  ~X11DisplayConfigurationMonitor() override { stop(); }

  std::vector<DisplayState> snapshot() override {
    std::vector<DisplayState> states;
    auto displays = list_->displays();
    Display* display = x11::openDisplay();
    std::map<uint32_t, ModeInfo> modes;
    if (display != nullptr) {
      {
        x11::ConnectionUse use;
        modes = monitorModes(display);
      }
      x11::closeDisplay(display);
    }
    for (auto& info : displays) {
      DisplayState state;
      state.info = std::move(info);
      if (auto found = modes.find(state.info.id); found != modes.end()) {
        state.mode = found->second.mode;
        state.mirrored = found->second.mirrored;
      }
      states.push_back(std::move(state));
    }
    return states;
  }

  void start(Callback callback) override {
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = std::move(callback);
    if (thread_.joinable())
      return;
    Display* display = x11::openDisplay();
    if (display == nullptr) {
      log(LogLevel::error, kDisplayConfigurationX11Component,
          "Cannot open the X display: display changes are not watched");
      return;
    }
    int eventBase = 0;
    int errorBase = 0;
    bool present = false;
    {
      x11::ConnectionUse use;
      present = XRRQueryExtension(display, &eventBase, &errorBase);
    }
    if (!present) {
      log(LogLevel::error, kDisplayConfigurationX11Component,
          "The X server has no RandR: display changes are not watched");
      x11::closeDisplay(display);
      return;
    }
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      x11::closeDisplay(display);
      return;
    }
    {
      x11::ConnectionUse use;
      XRRSelectInput(display, DefaultRootWindow(display),
                     RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
      XFlush(display);
    }
    previous_ = snapshot();
    thread_ = std::thread([this, display] { run(display); });
  }

  void stop() override {
    std::thread thread;
    {
      std::lock_guard<std::mutex> guard(lock_);
      callback_ = nullptr;
      thread = std::move(thread_);
    }
    if (!thread.joinable())
      return;
    char byte = 1;
    [[maybe_unused]] auto written = write(wake_[1], &byte, 1);
    thread.join();
    close(wake_[0]);
    close(wake_[1]);
    wake_[0] = wake_[1] = -1;
  }

 private:
  void run(Display* display) {
    const int fd = ConnectionNumber(display);
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      // Reading converts RandR's events through its shared data: under a use, never while waiting in poll.
      bool pending = false;
      {
        x11::ConnectionUse use;
        pending = XPending(display) > 0;
      }
      if (!pending) {
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
          continue;
        if (ready < 0 || (fds[1].revents & POLLIN) != 0)
          break;
        if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
          log(LogLevel::error, kDisplayConfigurationX11Component,
              "The X server went away: display changes are no longer watched");
          break;
        }
      }
      bool changed = false;
      {
        x11::ConnectionUse use;
        while (XPending(display) > 0) {
          XEvent event;
          XNextEvent(display, &event);
          XRRUpdateConfiguration(&event);
          changed = true;
        }
      }
      if (!changed)
        continue;
      auto now = snapshot();
      auto changes = displayChanges(previous_, now);
      previous_ = std::move(now);
      Callback callback;
      {
        std::lock_guard<std::mutex> guard(lock_);
        callback = callback_;
      }
      for (const auto& change : changes) {
        if (callback)
          callback(change);
      }
    }
    x11::closeDisplay(display);
  }

  std::unique_ptr<DisplayList> list_;
  std::mutex lock_;
  Callback callback_;
  std::thread thread_;
  int wake_[2] = {-1, -1};
  std::vector<DisplayState> previous_;  // the monitor thread's, after start
};

}  // namespace

std::unique_ptr<DisplayConfigurationMonitor> makeX11DisplayConfigurationMonitor() {
  return std::make_unique<X11DisplayConfigurationMonitor>();
}

}  // namespace platform
