#include "platform/x11/image.h"

#include <algorithm>

namespace platform {

Rect Rect::intersected(const Rect& other) const {
  int left = std::max(x, other.x);
  int top = std::max(y, other.y);
  int right = std::min(x + width, other.x + other.width);
  int bottom = std::min(y + height, other.y + other.height);
  if (right <= left || bottom <= top)
    return Rect{left, top, 0, 0};
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace platform
