#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "client/media/input/executable_event.h"

namespace orvanta {

// A pointer command at (x, y): pixels from the top-left corner of the streamed display. The X server takes no
// modifier flags on pointer events (held modifier keys are in force by themselves), so `flags` is not used.
class RCMouseEvent : public ExecutableMouseEvent {
 public:
  RCMouseEvent(double x, double y) : x(x), y(y) {}

  double x;
  double y;

 protected:
  // The root-window position of the command on the display: the display's origin plus (x, y), unclamped.
  using Point = PointF;
  Point target(OVIO& input, uint32_t display) const;
};

class RCMouseMoveEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseLeftDownEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseLeftUpEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseLeftDraggedEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
// Down, up, down, up at the point.
class RCMouseLeftDoubleClickEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseRightDownEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseRightUpEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseRightDoubleClickEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseMiddleDownEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};
class RCMouseMiddleUpEvent final : public RCMouseEvent {
 public:
  using RCMouseEvent::RCMouseEvent;
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;
};

// A scroll of `dx`, `dy` lines, as the "rc" channel stores them (the message's amounts negated): the posted
// wheel moves -dy lines up and -dx lines left, under the current pointer (x and y are not used). Amounts are
// first clamped to the 32-bit range; one command posts at most 1,000 clicks per axis.
class RCMouseWheelEvent final : public RCMouseEvent {
 public:
  RCMouseWheelEvent(double x, double y, int64_t dx, int64_t dy) : RCMouseEvent(x, y), dx(dx), dy(dy) {}
  void execute(OVIO& input, uint32_t display, uint64_t flags) override;

  int64_t dx;
  int64_t dy;
};

}  // namespace orvanta
