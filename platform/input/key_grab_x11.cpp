#include "platform/input/key_grab.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/input/x11_event_thread.h"
#include "platform/x11/x11_support.h"

namespace platform {

namespace {

// The modifier bit NumLock sets (Mod2 on common layouts), 0 when no modifier carries it.
unsigned numLockMask(Display* display) {
  unsigned mask = 0;
  KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr || numLock == 0) {
    if (map != nullptr)
      XFreeModifiermap(map);
    return 0;
  }
  for (int modifier = 0; modifier < 8; ++modifier)
    for (int i = 0; i < map->max_keypermod; ++i)
      if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
        mask = 1u << modifier;
  XFreeModifiermap(map);
  return mask;
}

class X11KeyGrab final : public KeyGrab {
 public:
  X11KeyGrab(KeyCode keycode, std::vector<unsigned> variants, Callback callback)
      : keycode_(keycode), variants_(std::move(variants)), callback_(std::move(callback)) {}
  ~X11KeyGrab() override {
    thread_.run([&](Display* display) {
      for (unsigned modifiers : variants_)
        XUngrabKey(display, keycode_, modifiers, DefaultRootWindow(display));
      XSync(display, False);
    });
    thread_.stop();
  }

  bool start(Display* display) {
    return thread_.start(display, [this](Display*, XEvent& event) { handle(event); });
  }

 private:
  void handle(const XEvent& event) {
    if (event.type != KeyPress && event.type != KeyRelease)
      return;
    if (event.xkey.keycode != keycode_)
      return;
    // With detectable auto-repeat the keyboard's repeats are presses without releases: report the first.
    bool pressed = event.type == KeyPress;
    if (pressed == down_)
      return;
    down_ = pressed;
    callback_(pressed);
  }

  KeyCode keycode_;
  std::vector<unsigned> variants_;
  Callback callback_;
  bool down_ = false;  // on the thread only
  x11::X11EventThread thread_;
};

}  // namespace

orvanta::Expected<std::unique_ptr<KeyGrab>> makeX11KeyGrab(const KeyCombination& combination,
                                                           KeyGrab::Callback callback) {
  Display* display = x11::openDisplay();
  if (display == nullptr)
    return orvanta::Error{"no X server"};
  KeyCode keycode = XKeysymToKeycode(display, combination.keysym);
  if (keycode == 0) {
    x11::closeDisplay(display);
    return orvanta::Error{"no key of the layout carries the keysym"};
  }
  std::vector<unsigned> variants{combination.modifiers};
  if (unsigned numLock = numLockMask(display); numLock != 0 && (combination.modifiers & numLock) == 0)
    variants.push_back(combination.modifiers | numLock);
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display, True, &detectable);
  Window root = DefaultRootWindow(display);
  // Grabbing a combination another client holds is refused with BadAccess: that is how a taken combination
  // shows.
  int failure = x11::withErrorTrap(display, [&] {
    for (unsigned modifiers : variants)
      XGrabKey(display, keycode, modifiers, root, False, GrabModeAsync, GrabModeAsync);
  });
  if (failure != 0) {
    x11::withErrorTrap(display, [&] {
      for (unsigned modifiers : variants)
        XUngrabKey(display, keycode, modifiers, root);
    });
    x11::closeDisplay(display);
    return orvanta::Error{failure == BadAccess
                              ? "the combination is held by another client"
                              : "the server refused the grab (error " + std::to_string(failure) + ")"};
  }
  auto grab = std::make_unique<X11KeyGrab>(keycode, std::move(variants), std::move(callback));
  if (!grab->start(display))
    return orvanta::Error{"the event thread did not start"};
  return std::unique_ptr<KeyGrab>(std::move(grab));
}

}  // namespace platform
