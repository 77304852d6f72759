#pragma once

#include <algorithm>

namespace orvanta {

// Points, sizes and rectangles of plain numbers. What the numbers measure (pixels of the X screen, points of
// a view, either screen space of the recorder) and which way y points belongs to the code that holds them.
template <typename T>
struct BasicPoint {
  T x = 0;
  T y = 0;
  bool operator==(const BasicPoint&) const = default;
};

template <typename T>
struct BasicSize {
  T width = 0;
  T height = 0;
  bool operator==(const BasicSize&) const = default;
};

template <typename T>
struct BasicRect {
  T x = 0;
  T y = 0;
  T width = 0;
  T height = 0;

  bool operator==(const BasicRect&) const = default;

  T minX() const { return x; }
  T minY() const { return y; }
  T maxX() const { return x + width; }
  T maxY() const { return y + height; }
  // Zero or negative width or height (or, for floating numbers, one that is not a number).
  bool isEmpty() const { return !(width > 0) || !(height > 0); }
  // The lower and left edges belong to the rectangle, the upper and right edges do not.
  bool contains(T px, T py) const { return px >= x && px < maxX() && py >= y && py < maxY(); }
  // Whether the two overlap in an area; an empty rectangle overlaps nothing.
  bool intersects(const BasicRect& other) const {
    return !isEmpty() && !other.isEmpty() && x < other.maxX() && other.x < maxX() && y < other.maxY() &&
           other.y < maxY();
  }
  // The area both cover; where they do not overlap, an empty rectangle at the larger of the two origins.
  BasicRect intersected(const BasicRect& other) const {
    const T left = std::max(x, other.x);
    const T top = std::max(y, other.y);
    const T right = std::min(maxX(), other.maxX());
    const T bottom = std::min(maxY(), other.maxY());
    if (right <= left || bottom <= top)
      return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
  }
  // The same rectangle moved in by `d` on every side (out for a negative `d`).
  BasicRect insetBy(T d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }
};

using PointF = BasicPoint<double>;
using SizeF = BasicSize<double>;
using RectF = BasicRect<double>;
using PointI = BasicPoint<int>;
using SizeI = BasicSize<int>;
using RectI = BasicRect<int>;

}  // namespace orvanta
