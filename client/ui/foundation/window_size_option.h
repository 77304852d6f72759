#pragma once

#include "client/ui/foundation/window_sizer.h"

namespace orvanta {

// What a screen asks of its window when it appears: the default size (400 x 300), a size of its own, or no
// change; and whether the user may resize the window. Screens without wishes keep the size and lose the
// resizable bit. Each request is handed to the sizer, which makes it on the main queue.
struct WindowSizeOption {
  enum class Kind { kDefaultSize, kCustomSize, kNone };
  static constexpr double kDefaultWidth = 400;
  static constexpr double kDefaultHeight = 300;

  Kind kind = Kind::kNone;
  double width = 0;
  double height = 0;
  bool animate = false;

  static WindowSizeOption defaultSize(bool animate) {
    return {Kind::kDefaultSize, kDefaultWidth, kDefaultHeight, animate};
  }
  static WindowSizeOption customSize(double width, double height, bool animate) {
    return {Kind::kCustomSize, width, height, animate};
  }
  static WindowSizeOption none() { return {}; }

  // The size modifier's appearance action.
  void onAppear(WindowSizer& sizer) const {
    if (kind != Kind::kNone)
      sizer.setWindowSize(width, height, animate);
  }
  // The resize modifier's appearance action (a screen without wishes passes false).
  static void onAppearResizable(bool resizable, WindowSizer& sizer) { sizer.setWindowResizable(resizable); }
};

}  // namespace orvanta
