#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// The laser-pointer overlay window. Positions are in the overlay's coordinates with the origin at the
// bottom-left corner of the shared display. Every operation may be called from any thread; it queues its
// work to the main thread and returns at once, so calls run in the order they were made. The defaults do
// nothing (for services without a window).
class LaserPointerService : public virtual Service {
 public:
  // Shows the dot, centred on the position (the window opens first when there is none).
  virtual void movePointer(double x, double y) {
    (void)x;
    (void)y;
  }
  // The dot moves there and pulses, staying hidden when no move has shown it yet.
  virtual void pulsePointer(double x, double y) {
    (void)x;
    (void)y;
  }
  virtual void hidePointer() {}
  virtual void closePointer() {}
};

}  // namespace orvanta
