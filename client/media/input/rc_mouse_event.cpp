#include "client/media/input/rc_mouse_event.h"

#include <algorithm>
#include <limits>

#include "client/media/input/ovio.h"

namespace orvanta {

RCMouseEvent::Point RCMouseEvent::target(OVIO& input, uint32_t display) const {
  auto [originX, originY] = input.displayOrigin(display);
  return {originX + x, originY + y};
}

void RCMouseMoveEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.mouseMove(p.x, p.y);
}

void RCMouseLeftDownEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.leftMouseDown(p.x, p.y);
}

void RCMouseLeftUpEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.leftMouseUp(p.x, p.y);
}

void RCMouseLeftDraggedEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.leftMouseDragged(p.x, p.y);
}

void RCMouseLeftDoubleClickEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.doubleClick(p.x, p.y);
}

void RCMouseRightDownEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.rightMouseDown(p.x, p.y);
}

void RCMouseRightUpEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.rightMouseUp(p.x, p.y);
}

void RCMouseRightDoubleClickEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.rightDoubleClick(p.x, p.y);
}

void RCMouseMiddleDownEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.otherMouseDown(p.x, p.y);
}

void RCMouseMiddleUpEvent::execute(OVIO& input, uint32_t display, uint64_t) {
  auto p = target(input, display);
  input.otherMouseUp(p.x, p.y);
}

void RCMouseWheelEvent::execute(OVIO& input, uint32_t, uint64_t) {
  auto clamp32 = [](int64_t value) {
    return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
  };
  // The posted wheel is the negated amount, itself a 32-bit value (the negation of the lowest one is not).
  input.scroll(clamp32(-clamp32(dx)), clamp32(-clamp32(dy)), x, y);
}

}  // namespace orvanta
