#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "platform/x11/display_list.h"

namespace kestrix {

using ScreenPoint = orvanta::PointF;
// A rectangle in either screen space.
using ScreenRect = orvanta::RectF;

// One display: its number in the display list and its frame in the window system's space.
struct Screen {
  uint32_t displayID = 0;
  ScreenRect frame;
  bool operator==(const Screen&) const = default;
};

// The displays as the recorder sees them, in two spaces: the window system's (where the client reports input:
// origin at the bottom-left corner of the primary display, y up) and the accessibility interface's (where
// elements are placed: origin at the top-left corner of the primary display, y down). Both are in points,
// which are pixels on X11. One conversion, based on the primary display's height, serves points and
// rectangles alike, so a point inside a display's frame stays inside that display's accessibility rectangle.
class ScreenLayout {
 public:
  explicit ScreenLayout(std::shared_ptr<platform::DisplayList> displays);

  // The displays, the primary first, asked afresh at every call.
  std::vector<Screen> screens() const;

  // A window-system point in the accessibility space: (x, H - y - 1) with H the primary display's height;
  // (0, 0) when no display holds the point.
  ScreenPoint flippedScreenPoint(double x, double y) const;
  // A window-system rectangle in the accessibility space: (x, H - (y + height), width, height). Without any
  // display the rectangle's own upper edge stands for H.
  ScreenRect accessibilityRect(const ScreenRect& windowSystemRect) const;

  // The same conversions for a list already read.
  static ScreenPoint flippedScreenPoint(const std::vector<Screen>& screens, double x, double y);
  static ScreenRect accessibilityRect(const std::vector<Screen>& screens, const ScreenRect& windowSystemRect);

  // The displays of a display list (frames in root-window pixels, y down) in the window system's space.
  static std::vector<Screen> screensFromDisplays(const std::vector<platform::DisplayInfo>& displays);

 private:
  std::shared_ptr<platform::DisplayList> displays_;
};

}  // namespace kestrix
