#include "client/ui/foundation/tab_button_geometry.h"

namespace orvanta {

TabButtonGeometry::TabButtonGeometry(TabButtonOrientation orientation, SizeF size, double borderWidth)
    : orientation_(orientation), size_(size), borderWidth_(borderWidth) {}

TabButtonGeometry::Shape TabButtonGeometry::cornered(const RectF& rect, double radius) const {
  Shape shape{rect};
  if (orientation_ == TabButtonOrientation::kUp) {
    shape.topLeft = shape.topRight = radius;
  } else {
    shape.bottomLeft = shape.bottomRight = radius;
  }
  return shape;
}

TabButtonGeometry::Shape TabButtonGeometry::outline() const {
  return cornered({0, 0, size_.width, size_.height}, kOuterRadius);
}

TabButtonGeometry::Shape TabButtonGeometry::innerFill() const {
  const double b = borderWidth_;
  const double top = orientation_ == TabButtonOrientation::kUp ? b : 0;
  return cornered({b, top, size_.width - 2 * b, size_.height - b}, kInnerRadius);
}

double TabButtonGeometry::stackTop() const {
  // up: spacer 0.2·H + image 0.6·H; down: bar 0.1·H + image 0.6·H.
  const double stackHeight = (orientation_ == TabButtonOrientation::kUp ? 0.8 : 0.7) * size_.height;
  return (size_.height - stackHeight) / 2;
}

RectF TabButtonGeometry::chevron() const {
  const double above = (orientation_ == TabButtonOrientation::kUp ? 0.2 : 0.1) * size_.height;
  return {0.25 * size_.width, stackTop() + above, 0.5 * size_.width, 0.6 * size_.height};
}

std::optional<RectF> TabButtonGeometry::bar() const {
  if (orientation_ == TabButtonOrientation::kUp)
    return std::nullopt;
  return RectF{0.05 * size_.width, stackTop(), 0.9 * size_.width, 0.1 * size_.height};
}

std::string_view TabButtonGeometry::imageName() const {
  return orientation_ == TabButtonOrientation::kUp ? "chevron.compact.up" : "chevron.compact.down";
}

std::string_view TabButtonGeometry::accessibleValueKey() const {
  return orientation_ == TabButtonOrientation::kUp ? "Collapsed" : "Expanded";
}

}  // namespace orvanta
