#pragma once

#include <vector>

#include "client/ui/foundation/shape_geometry.h"

namespace orvanta {

// A rectangle that rounds only the chosen corners, with a corner curve a little squarer than a circular
// arc: each corner is one cubic curve whose control points lie half a radius from the corner point along
// each edge. Buttons use it as their clip and hit shape, bars and inputs as their outline.
class RoundedCorner final {
 public:
  // Which corners to round: an option set over a signed word, as callers store it.
  enum Corner : long {
    kTopLeft = 1,
    kTopRight = 2,
    kBottomLeft = 4,
    kBottomRight = 8,
    kAllCorners = 15,
  };

  struct Element {
    enum class Kind { kMove, kLine, kCurve, kClose };
    Kind kind = Kind::kMove;
    // The end point (none for kClose) and, for curves, the two control points.
    PointF to;
    PointF control1;
    PointF control2;
    friend bool operator==(const Element&, const Element&) = default;
  };

  RoundedCorner(double radius, long corners) : radius_(radius), corners_(corners) {}

  double radius() const { return radius_; }
  long corners() const { return corners_; }

  // The closed outline for `rect`, starting after the top-left corner and running clockwise on screen. An
  // unselected corner is a sharp right angle; the radius is not limited (callers keep it within half the
  // shorter side).
  std::vector<Element> path(const RectF& rect) const;

 private:
  double radius_;
  long corners_;
};

}  // namespace orvanta
