#pragma once

#include <compare>

#include "base/geometry.h"

namespace orvanta {

// The controls' geometry is in points, origin top-left and y pointing down (the toolkit's view coordinates).

// The rectangle a border of `lineWidth` is stroked along so that its outer edge lies on the view's edge and
// the whole stroke stays inside the bounds.
inline RectF strokeBorderRect(const RectF& bounds, double lineWidth) {
  return bounds.insetBy(lineWidth / 2);
}

}  // namespace orvanta
