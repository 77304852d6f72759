#include "tests/integration/input_test_support.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <thread>

#include "platform/x11/x11_support.h"

namespace orvanta::test {

std::string describe(const WindowEvent& event) {
  std::string modifiers;
  if (event.state & ShiftMask)
    modifiers += " +Shift";
  if (event.state & ControlMask)
    modifiers += " +Control";
  if (event.state & Mod1Mask)
    modifiers += " +Alt";
  if (event.state & Mod4Mask)
    modifiers += " +Super";
  switch (event.kind) {
    case WindowEvent::Kind::keyPress:
    case WindowEvent::Kind::keyRelease: {
      const char* name = XKeysymToString(event.keysym);
      return std::string(event.kind == WindowEvent::Kind::keyPress ? "press " : "release ") +
             (name != nullptr ? name : "?") + modifiers;
    }
    case WindowEvent::Kind::buttonPress:
    case WindowEvent::Kind::buttonRelease:
      return "button " + std::to_string(event.button) +
             (event.kind == WindowEvent::Kind::buttonPress ? " down " : " up ") +
             std::to_string(event.rootX) + "," + std::to_string(event.rootY);
    case WindowEvent::Kind::motion:
      return "motion " + std::to_string(event.rootX) + "," + std::to_string(event.rootY);
  }
  return "?";
}

std::vector<std::string> describe(const std::vector<WindowEvent>& events, bool withMotion) {
  std::vector<std::string> out;
  for (const auto& event : events)
    if (withMotion || event.kind != WindowEvent::Kind::motion)
      out.push_back(describe(event));
  return out;
}

TestWindow::TestWindow() {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr)
    return;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask =
      KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask;
  Window root = DefaultRootWindow(display_);
  window_ = XCreateWindow(display_, root, 0, 0, 1920, 1080, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(display_, window_);
  XEvent event;
  XWindowEvent(display_, window_, ExposureMask, &event);
  XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
  read();
  events_.clear();
}

TestWindow::~TestWindow() {
  if (display_ != nullptr) {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
}

void TestWindow::read() {
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    WindowEvent out{};
    switch (event.type) {
      case MappingNotify:
        // Key lookups below follow the mapping as it was when each event came.
        XRefreshKeyboardMapping(&event.xmapping);
        continue;
      case KeyPress:
      case KeyRelease:
        out.kind = event.type == KeyPress ? WindowEvent::Kind::keyPress : WindowEvent::Kind::keyRelease;
        out.keysym = XLookupKeysym(&event.xkey, 0);
        out.state = event.xkey.state;
        out.rootX = event.xkey.x_root;
        out.rootY = event.xkey.y_root;
        out.time = event.xkey.time;
        break;
      case ButtonPress:
      case ButtonRelease:
        out.kind =
            event.type == ButtonPress ? WindowEvent::Kind::buttonPress : WindowEvent::Kind::buttonRelease;
        out.button = event.xbutton.button;
        out.state = event.xbutton.state;
        out.rootX = event.xbutton.x_root;
        out.rootY = event.xbutton.y_root;
        out.time = event.xbutton.time;
        break;
      case MotionNotify:
        out.kind = WindowEvent::Kind::motion;
        out.state = event.xmotion.state;
        out.rootX = event.xmotion.x_root;
        out.rootY = event.xmotion.y_root;
        out.time = event.xmotion.time;
        break;
      default:
        continue;
    }
    events_.push_back(out);
  }
}

std::vector<WindowEvent> TestWindow::take() {
  read();
  std::vector<WindowEvent> out;
  out.swap(events_);
  return out;
}

std::vector<WindowEvent> TestWindow::takeAtLeast(size_t count, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    read();
    size_t relevant = 0;
    for (const auto& event : events_)
      if (event.kind != WindowEvent::Kind::motion)
        ++relevant;
    if (relevant >= count || std::chrono::steady_clock::now() > deadline)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<WindowEvent> out;
  out.swap(events_);
  return out;
}

// The second master's connection uses XInput and XTEST beside the product's threads in this process: it
// opens, closes and makes its calls as they do, so that no close of either side frees what the other reads.
SecondMaster::SecondMaster() {
  display_ = platform::x11::openDisplay();
  if (display_ == nullptr)
    return;
  platform::x11::ConnectionUse use;
  int major = 2, minor = 2;
  if (XIQueryVersion(display_, &major, &minor) != Success)
    return;
  char name[] = "local";
  XIAddMasterInfo add{};
  add.type = XIAddMaster;
  add.name = name;
  add.send_core = True;
  add.enable = True;
  XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
  XSync(display_, False);
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
  for (int i = 0; i < count; ++i) {
    std::string deviceName = devices[i].name;
    if (deviceName == "local pointer")
      masterPointerId_ = devices[i].deviceid;
    if (deviceName == "local XTEST pointer")
      pointerId_ = devices[i].deviceid;
    if (deviceName == "local XTEST keyboard")
      keyboardId_ = devices[i].deviceid;
  }
  XIFreeDeviceInfo(devices);
  if (pointerId_ < 0 || keyboardId_ < 0)
    return;
  pointer_ = XOpenDevice(display_, static_cast<XID>(pointerId_));
  keyboard_ = XOpenDevice(display_, static_cast<XID>(keyboardId_));
}

SecondMaster::~SecondMaster() {
  if (display_ == nullptr)
    return;
  {
    platform::x11::ConnectionUse use;
    if (pointer_ != nullptr)
      XCloseDevice(display_, pointer_);
    if (keyboard_ != nullptr)
      XCloseDevice(display_, keyboard_);
    if (masterPointerId_ >= 0) {
      XIRemoveMasterInfo remove{};
      remove.type = XIRemoveMaster;
      remove.deviceid = masterPointerId_;
      remove.return_mode = XIFloating;
      XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
    }
    XSync(display_, False);
  }
  platform::x11::closeDisplay(display_);
}

void SecondMaster::click(int x, int y, unsigned button) {
  platform::x11::ConnectionUse use;
  int axes[2] = {x, y};
  XTestFakeDeviceMotionEvent(display_, pointer_, False, 0, axes, 2, CurrentTime);
  XTestFakeDeviceButtonEvent(display_, pointer_, button, True, axes, 2, CurrentTime);
  XTestFakeDeviceButtonEvent(display_, pointer_, button, False, axes, 2, CurrentTime);
  XSync(display_, False);
}

void SecondMaster::key(unsigned long keysym) {
  platform::x11::ConnectionUse use;
  KeyCode keycode = XKeysymToKeycode(display_, keysym);
  XTestFakeDeviceKeyEvent(display_, keyboard_, keycode, True, nullptr, 0, CurrentTime);
  XTestFakeDeviceKeyEvent(display_, keyboard_, keycode, False, nullptr, 0, CurrentTime);
  XSync(display_, False);
}

void SecondMaster::keyWith(unsigned long held, unsigned long keysym) {
  platform::x11::ConnectionUse use;
  KeyCode modifier = XKeysymToKeycode(display_, held);
  KeyCode keycode = XKeysymToKeycode(display_, keysym);
  XTestFakeDeviceKeyEvent(display_, keyboard_, modifier, True, nullptr, 0, CurrentTime);
  XTestFakeDeviceKeyEvent(display_, keyboard_, keycode, True, nullptr, 0, CurrentTime);
  XTestFakeDeviceKeyEvent(display_, keyboard_, keycode, False, nullptr, 0, CurrentTime);
  XTestFakeDeviceKeyEvent(display_, keyboard_, modifier, False, nullptr, 0, CurrentTime);
  XSync(display_, False);
}

void SecondMaster::sync() {
  platform::x11::ConnectionUse use;
  XSync(display_, False);
}

std::string startTwoMonitorServer(XvfbServer& server) {
  std::string error;
  if (!server.start(error))
    return error;
  for (const auto& command : std::vector<std::vector<std::string>>{
           {"xrandr", "--setmonitor", "*LEFT", "1440/381x1080/286+0+0", "screen"},
           {"xrandr", "--setmonitor", "RIGHT", "480/127x1080/286+1440+0", "none"}}) {
    auto result = runCommand(command);
    if (!result.exited || result.status != 0)
      return "xrandr failed: " + result.output;
  }
  return {};
}

}  // namespace orvanta::test
