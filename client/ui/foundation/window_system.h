#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/foundation/shape_geometry.h"

namespace orvanta {

// The program's own windows as the window layer sees them, over the toolkit (qt/qt_window_system.h) or a fake
// (fake_window_system.h). Frames are in points with the origin at the bottom-left of the desktop and y going
// up, so "keep the top edge" arithmetic reads the same everywhere; only the toolkit implementation converts.
// Main thread only.
using WindowId = std::uint64_t;

enum class ActivationPolicy { kRegular = 0, kAccessory = 1 };

class WindowSystem {
 public:
  static constexpr std::uint64_t kStyleTitled = 1;
  static constexpr std::uint64_t kStyleClosable = 2;
  static constexpr std::uint64_t kStyleMiniaturizable = 4;
  static constexpr std::uint64_t kStyleResizable = 8;
  // The content reaches under a transparent title bar.
  static constexpr std::uint64_t kStyleFullSizeContentView = 0x8000;

  virtual ~WindowSystem() = default;

  // Our windows, in a fixed order: creation order (never the toolkit's unordered list).
  virtual std::vector<WindowId> windows() const = 0;
  virtual std::string title(WindowId window) const = 0;
  virtual void setTitle(WindowId window, const std::string& title) = 0;
  // Panels (the privacy curtain) stay visible when the program goes to the background.
  virtual bool isPanel(WindowId window) const = 0;
  virtual bool isMiniaturized(WindowId window) const = 0;
  virtual void deminiaturize(WindowId window) = 0;
  // Raises the window above our others and gives it the keyboard.
  virtual void makeKeyAndOrderFront(WindowId window) = 0;
  // Puts `window` at the normal level directly above `other`.
  virtual void orderAbove(WindowId window, WindowId other) = 0;
  virtual void setFrameOrigin(WindowId window, PointF origin) = 0;
  virtual void setVisible(WindowId window, bool visible) = 0;
  virtual RectF frame(WindowId window) const = 0;
  virtual void setFrame(WindowId window, const RectF& frame, bool animate) = 0;
  virtual std::uint64_t styleMask(WindowId window) const = 0;
  virtual void setStyleMask(WindowId window, std::uint64_t mask) = 0;
  // The visible frame of the window's screen, else of the main screen; nothing without a screen.
  virtual std::optional<RectF> visibleScreenFrame(std::optional<WindowId> window) const = 0;

  virtual ActivationPolicy activationPolicy() const = 0;
  // Accessory: our windows stay off the task bar.
  virtual void setActivationPolicy(ActivationPolicy policy) = 0;
  virtual bool isActive() const = 0;
  virtual void activate() = 0;
};

}  // namespace orvanta
