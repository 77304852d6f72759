#pragma once

#include <compare>

namespace orvanta {

// Points and rectangles of the controls' geometry, in points, origin top-left and y pointing down (the
// toolkit's view coordinates).
struct PointF {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  // The same rectangle moved in by `d` on every side (out for a negative `d`).
  RectF insetBy(double d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

struct SizeF {
  double width = 0.0;
  double height = 0.0;
  friend bool operator==(const SizeF&, const SizeF&) = default;
};

// The rectangle a border of `lineWidth` is stroked along so that its outer edge lies on the view's edge and
// the whole stroke stays inside the bounds.
inline RectF strokeBorderRect(const RectF& bounds, double lineWidth) {
  return bounds.insetBy(lineWidth / 2);
}

}  // namespace orvanta
