#include "client/ui/foundation/rounded_corner.h"

namespace orvanta {

std::vector<RoundedCorner::Element> RoundedCorner::path(const RectF& rect) const {
  using Kind = Element::Kind;
  const auto radiusOf = [this](Corner corner) { return (corners_ & corner) != 0 ? radius_ : 0.0; };
  const double tl = radiusOf(kTopLeft);
  const double tr = radiusOf(kTopRight);
  const double bl = radiusOf(kBottomLeft);
  const double br = radiusOf(kBottomRight);
  const double minX = rect.minX();
  const double maxX = rect.maxX();
  const double minY = rect.minY();
  const double maxY = rect.maxY();

  std::vector<Element> elements;
  const auto line = [&](PointF to) { elements.push_back({Kind::kLine, to, {}, {}}); };
  const auto curve = [&](PointF to, PointF c1, PointF c2) { elements.push_back({Kind::kCurve, to, c1, c2}); };

  elements.push_back({Kind::kMove, {minX + tl, minY}, {}, {}});
  line({maxX - tr, minY});
  if (tr > 0)
    curve({maxX, minY + tr}, {maxX - tr / 2, minY}, {maxX, minY + tr / 2});
  line({maxX, maxY - br});
  if (br > 0)
    curve({maxX - br, maxY}, {maxX, maxY - br / 2}, {maxX - br / 2, maxY});
  line({minX + bl, maxY});
  if (bl > 0)
    curve({minX, maxY - bl}, {minX + bl / 2, maxY}, {minX, maxY - bl / 2});
  line({minX, minY + tl});
  if (tl > 0)
    curve({minX + tl, minY}, {minX, minY + tl / 2}, {minX + tl / 2, minY});
  elements.push_back({Kind::kClose, {}, {}, {}});
  return elements;
}

}  // namespace orvanta
