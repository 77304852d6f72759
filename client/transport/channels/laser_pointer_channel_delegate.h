#pragma once

namespace orvanta {

// The laser-pointer loop as the "lp" channel feeds it. Positions are in points from the top-left corner of
// the shared display; the loop converts them to screen coordinates (y counted from the bottom of the shared
// display) and hands them to its laser-pointer service, which acts on the main queue.
class LaserPointerChannelDelegate {
 public:
  virtual ~LaserPointerChannelDelegate() = default;

  virtual void movePointer(double x, double y) = 0;
  // A click: the pointer pulses at the position.
  virtual void pulsePointer(double x, double y) = 0;
};

}  // namespace orvanta
