#include "client/media/input/rc_mouse_event.h"

#include <algorithm>
#include <limits>

#include "client/media/input/ovio.h"

namespace orvanta {

RCMouseEvent::Point RCMouseEvent::target(uint32_t display) const {
  auto [originX, originY] = OVIO::shared()->displayOrigin(display);
  return {originX + x, originY + y};
}

void RCMouseMoveEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->mouseMove(p.x, p.y);
}

void RCMouseLeftDownEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->leftMouseDown(p.x, p.y);
}

void RCMouseLeftUpEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->leftMouseUp(p.x, p.y);
}

void RCMouseLeftDraggedEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->leftMouseDragged(p.x, p.y);
}

void RCMouseLeftDoubleClickEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->doubleClick(p.x, p.y);
}

void RCMouseRightDownEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->rightMouseDown(p.x, p.y);
}

void RCMouseRightUpEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->rightMouseUp(p.x, p.y);
}

void RCMouseRightDoubleClickEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->rightDoubleClick(p.x, p.y);
}

void RCMouseMiddleDownEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->otherMouseDown(p.x, p.y);
}

void RCMouseMiddleUpEvent::execute(uint32_t display, uint64_t) {
  auto p = target(display);
  OVIO::shared()->otherMouseUp(p.x, p.y);
}

void RCMouseWheelEvent::execute(uint32_t, uint64_t) {
  auto clamp32 = [](int64_t value) {
    return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
  };
  // The posted wheel is the negated amount, itself a 32-bit value (the negation of the lowest one is not).
  OVIO::shared()->scroll(clamp32(-clamp32(dx)), clamp32(-clamp32(dy)), x, y);
}

}  // namespace orvanta
