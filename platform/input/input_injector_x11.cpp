#include "platform/input/input_injector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <mutex>
#include <set>

#include "platform/input/wheel_clicks.h"
#include "base/log/log.h"
#include "platform/x11/x11_support.h"

namespace platform {

namespace {

constexpr std::string_view kInputInjectorX11Component = "Input Injector";

// How a pressed keysym was posted, so that its release undoes exactly that.
struct PressedKey {
  KeyCode keycode = 0;
  bool addedShift = false;  // Shift was pressed for it and goes up after it
  bool spare = false;       // the keycode was bound to the keysym for this press
};

class X11InputInjector final : public InputInjector {
 public:
  explicit X11InputInjector(Display* display) : display_(display) {}
  ~X11InputInjector() override {
    std::lock_guard<std::mutex> guard(lock_);
    {
      x11::ConnectionUse use;
      // Nothing stays pressed or rebound behind us.
      for (auto& [keysym, pressed] : pressed_)
        releaseLocked(pressed);
      pressed_.clear();
      XSync(display_, False);
    }
    x11::closeDisplay(display_);
  }

  void moveTo(int x, int y) override {
    std::lock_guard<std::mutex> guard(lock_);
    x11::ConnectionUse use;
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }

  void button(PointerButton button, bool pressed) override {
    std::lock_guard<std::mutex> guard(lock_);
    x11::ConnectionUse use;
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), pressed ? True : False, CurrentTime);
    XSync(display_, False);
  }

  void scroll(int64_t up, int64_t left) override {
    std::lock_guard<std::mutex> guard(lock_);
    x11::ConnectionUse use;
    for (const auto& axis : wheelClicks(up, left, maxScrollClicks)) {
      for (int64_t i = 0; i < axis.clicks; ++i) {
        XTestFakeButtonEvent(display_, static_cast<unsigned>(axis.button), True, CurrentTime);
        XTestFakeButtonEvent(display_, static_cast<unsigned>(axis.button), False, CurrentTime);
      }
    }
    XSync(display_, False);
  }

  bool key(uint32_t keysym, bool pressed, KeyMode mode) override {
    if (keysym == 0)
      return false;
    std::lock_guard<std::mutex> guard(lock_);
    x11::ConnectionUse use;
    refreshMapping();
    if (!pressed) {
      auto found = pressed_.find(keysym);
      if (found == pressed_.end()) {
        // A release of a key we did not press: post it for the key that carries the keysym, if any.
        KeyCode keycode = XKeysymToKeycode(display_, keysym);
        if (keycode == 0)
          return false;
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
        XSync(display_, False);
        return true;
      }
      releaseLocked(found->second);
      pressed_.erase(found);
      XSync(display_, False);
      return true;
    }

    PressedKey press;
    int level = -1;
    press.keycode = keycodeFor(keysym, level);
    if (press.keycode == 0) {
      press.keycode = bindSpare(keysym);
      if (press.keycode == 0) {
        log(LogLevel::warning, kInputInjectorX11Component,
            "No spare keycode for a key the layout does not have.");
        return false;
      }
      press.spare = true;
    } else if (mode == KeyMode::character && level == 1 && !shiftHeld()) {
      press.addedShift = true;
      XTestFakeKeyEvent(display_, shiftKeycode(), True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, press.keycode, True, CurrentTime);
    // A second press of a held keysym (key repeat) keeps the first record.
    if (pressed_.count(keysym) == 0)
      pressed_[keysym] = press;
    heldKeycodes_.insert(press.keycode);
    XSync(display_, False);
    return true;
  }

 private:
  // Other clients may change the keyboard mapping; Xlib's cached copy follows once it sees the notices.
  void refreshMapping() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MappingNotify)
        XRefreshKeyboardMapping(&event.xmapping);
    }
  }

  // The keycode carrying the keysym on the first (0) or shifted (1) level of the first group; 0 when none.
  KeyCode keycodeFor(uint32_t keysym, int& level) {
    KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode == 0)
      return 0;
    int perKeycode = 0;
    KeySym* syms = XGetKeyboardMapping(display_, keycode, 1, &perKeycode);
    level = -1;
    if (syms != nullptr) {
      for (int i = 0; i < perKeycode && i < 2; ++i)
        if (syms[i] == keysym) {
          level = i;
          break;
        }
      XFree(syms);
    }
    // Only on another group or level: that key would not produce it, a spare keycode will.
    return level < 0 ? 0 : keycode;
  }

  KeyCode bindSpare(uint32_t keysym) {
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode),
                                       maxKeycode - minKeycode + 1, &perKeycode);
    if (syms == nullptr)
      return 0;
    KeyCode spare = 0;
    // From the top: the low keycodes are the real keys.
    for (int keycode = maxKeycode; keycode >= minKeycode && spare == 0; --keycode) {
      if (heldKeycodes_.count(static_cast<KeyCode>(keycode)) != 0)
        continue;
      bool empty = true;
      for (int i = 0; i < perKeycode; ++i)
        if (syms[(keycode - minKeycode) * perKeycode + i] != NoSymbol)
          empty = false;
      if (empty)
        spare = static_cast<KeyCode>(keycode);
    }
    XFree(syms);
    if (spare == 0)
      return 0;
    // The same keysym on both levels, so that a held Shift does not change what it types.
    KeySym binding[2] = {keysym, keysym};
    XChangeKeyboardMapping(display_, spare, 2, binding, 1);
    XSync(display_, False);
    return spare;
  }

  void releaseLocked(const PressedKey& press) {
    XTestFakeKeyEvent(display_, press.keycode, False, CurrentTime);
    if (press.addedShift)
      XTestFakeKeyEvent(display_, shiftKeycode(), False, CurrentTime);
    heldKeycodes_.erase(press.keycode);
    if (press.spare) {
      // The release must reach the server under the binding before the binding goes.
      XSync(display_, False);
      KeySym none[2] = {NoSymbol, NoSymbol};
      XChangeKeyboardMapping(display_, press.keycode, 2, none, 1);
    }
  }

  KeyCode shiftKeycode() { return XKeysymToKeycode(display_, XK_Shift_L); }

  bool shiftHeld() const { return pressed_.count(XK_Shift_L) != 0 || pressed_.count(XK_Shift_R) != 0; }

  std::mutex lock_;
  Display* display_;
  std::map<uint32_t, PressedKey> pressed_;
  std::set<KeyCode> heldKeycodes_;
};

}  // namespace

std::unique_ptr<InputInjector> makeX11InputInjector() {
  Display* display = x11::openDisplay();
  if (display == nullptr)
    return nullptr;
  bool ready = false;
  {
    x11::ConnectionUse use;
    int event = 0, error = 0, major = 0, minor = 0;
    ready = XTestQueryExtension(display, &event, &error, &major, &minor);
    // Our own grabs must not hold back the events we post.
    if (ready)
      XTestGrabControl(display, True);
  }
  if (!ready) {
    log(LogLevel::error, kInputInjectorX11Component,
        "The X server has no XTEST extension; input cannot be injected.");
    x11::closeDisplay(display);
    return nullptr;
  }
  return std::make_unique<X11InputInjector>(display);
}

}  // namespace platform
