#pragma once

#include <optional>

#include "base/geometry.h"

// The laser pointer's dot: a red circle 10 across that glides to each position in 0.1 s and, on a click,
// swells to 2.25 times its size over 0.3 s and shrinks back over 0.3 s. A move that arrives while the dot
// glides is kept (the latest only) and starts when the glide ends, so the dot always ends at the
// technician's last position and still moves at most once per 0.1 s. Times are seconds on any steady clock.
namespace orvanta {

class LaserDot final {
 public:
  static constexpr double kDiameter = 10.0;
  static constexpr double kMoveSeconds = 0.1;
  static constexpr double kPulseSeconds = 0.3;  // each way
  static constexpr double kPulseScale = 2.25;

  using Point = PointF;

  // Starts hidden at `center`.
  explicit LaserDot(Point center) : from_(center), to_(center) {}

  // Shows the dot and glides it to `center` (top-left window coordinates).
  void move(Point center, double now);
  // Pulses and glides to `center`, leaving the dot hidden when no move has shown it yet.
  void pulse(Point center, double now);

  bool visible() const { return visible_; }
  Point center(double now);
  double diameter(double now) const;
  // Whether anything still changes after `now` (a glide, a waiting move or a pulse).
  bool animating(double now) const;

 private:
  void settle(double now);
  void startGlide(Point center, double now);

  bool visible_ = false;
  Point from_;
  Point to_;
  std::optional<double> glideStart_;
  std::optional<Point> waiting_;
  std::optional<double> pulseStart_;
};

}  // namespace orvanta
