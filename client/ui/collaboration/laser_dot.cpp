#include "client/ui/collaboration/laser_dot.h"

#include <cmath>

namespace orvanta {
namespace {

// Ease in, ease out.
double ease(double t) {
  return t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t);
}

}  // namespace

void LaserDot::settle(double now) {
  // A finished glide lands, and a waiting move starts where it landed.
  while (glideStart_ && now >= *glideStart_ + kMoveSeconds) {
    const double end = *glideStart_ + kMoveSeconds;
    from_ = to_;
    glideStart_.reset();
    if (waiting_) {
      const Point next = *waiting_;
      waiting_.reset();
      startGlide(next, end);
    }
  }
}

void LaserDot::startGlide(Point center, double now) {
  to_ = center;
  glideStart_ = now;
}

void LaserDot::move(Point center, double now) {
  visible_ = true;
  settle(now);
  if (glideStart_) {
    waiting_ = center;
    return;
  }
  startGlide(center, now);
}

void LaserDot::pulse(Point center, double now) {
  pulseStart_ = now;
  settle(now);
  if (glideStart_) {
    waiting_ = center;
    return;
  }
  startGlide(center, now);
}

LaserDot::Point LaserDot::center(double now) {
  settle(now);
  if (!glideStart_)
    return to_;
  const double t = ease((now - *glideStart_) / kMoveSeconds);
  return {from_.x + (to_.x - from_.x) * t, from_.y + (to_.y - from_.y) * t};
}

double LaserDot::diameter(double now) const {
  if (!pulseStart_)
    return kDiameter;
  const double elapsed = now - *pulseStart_;
  if (elapsed < 0 || elapsed >= 2 * kPulseSeconds)
    return kDiameter;
  const double phase =
      elapsed <= kPulseSeconds ? elapsed / kPulseSeconds : (2 * kPulseSeconds - elapsed) / kPulseSeconds;
  return kDiameter * (1 + (kPulseScale - 1) * ease(phase));
}

bool LaserDot::animating(double now) const {
  if (glideStart_ && now < *glideStart_ + kMoveSeconds)
    return true;
  if (waiting_)
    return true;
  return pulseStart_ && now < *pulseStart_ + 2 * kPulseSeconds;
}

}  // namespace orvanta
