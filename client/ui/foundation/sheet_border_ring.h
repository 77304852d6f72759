#pragma once

#include <optional>
#include <vector>

#include "base/geometry.h"
#include "client/ui/foundation/shape_geometry.h"

namespace orvanta {

// The geometry of the ring that marks a sheet window's edge under the high-contrast palette: a 2-point band
// along the edge of the window's content, its corners rounded up to 28 points, rendered into a bitmap at
// twice the device scale with its frame on whole device pixels.
class SheetBorderRing final {
 public:
  static constexpr double kLineWidth = 2.0;
  static constexpr double kMaxCornerRadius = 28.0;
  static constexpr double kDefaultBackingScale = 2.0;

  struct RoundedRect {
    RectF rect;
    double radius = 0.0;
    friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
  };

  // Pixel size of the bitmap the ring is drawn into.
  using PixelSize = SizeI;

  // The device scale to draw at: the window's, else the screen's, else 2.
  static double backingScale(std::optional<double> windowScale, std::optional<double> screenScale);

  // `bounds` with each edge rounded to the nearest device pixel (halves away from zero); unchanged for a
  // scale that is not positive.
  static RectF snapToPixels(const RectF& bounds, double scale);

  // The corner radius of a ring of that size: at most 28, half the width or half the height.
  static double cornerRadius(double width, double height);

  // The bitmap for a frame of w x h points at device scale s: round(2·s·w) by round(2·s·h), each at least 1;
  // nothing when there is nothing to draw (w, h or s not positive).
  static std::optional<PixelSize> bitmapSize(double width, double height, double scale);

  // The ring as one or two rounded rectangles, to be filled with the even-odd rule: `rect` with radius
  // r = min(cornerRadius, w/2, h/2), and, when `rect` inset by `lineWidth` still has an area, that inner
  // rectangle with radius max(0, r − lineWidth). Without the inner one the ring is a filled rounded rectangle.
  static std::vector<RoundedRect> ringPath(const RectF& rect, double cornerRadius, double lineWidth);
};

}  // namespace orvanta
