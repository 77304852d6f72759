#pragma once

#include <optional>

namespace orvanta {

// The keyboard behaviour every control shares: whether it is a focus stop, whether its focus tip shows, and
// whether the mouse takes keyboard focus away (so the focus ring stays a sign of keyboard use).
class FocusOptionsRules final {
 public:
  struct IndicatorProperties {
    bool isButton = false;
    // Carried for the callers; nothing depends on it.
    bool allowsHitTesting = false;
    bool forceExplicitFocus = false;
  };

  // The explicit focusability to give the view, or nothing when a push button is left to the platform
  // (full keyboard access already puts push buttons into the keyboard loop).
  static std::optional<bool> explicitFocusability(const IndicatorProperties& properties,
                                                  bool fullKeyboardAccess,
                                                  bool focusable);

  // Whether the focus tip is presented after focus changed to `focused`.
  static bool showsFocusTip(bool focused, bool hasTip, bool screenReaderOn) {
    return focused && hasTip && !screenReaderOn;
  }

  // Whether the pointer leaving or a mouse press clears keyboard focus: not while a screen reader runs.
  static bool pointerClearsFocus(bool screenReaderOn) { return !screenReaderOn; }
};

}  // namespace orvanta
