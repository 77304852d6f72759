#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/geometry.h"

namespace orvanta {

// One display as the streaming loop knows it from display-change events.
struct StreamingDisplay {
  using Size = SizeF;
  using Rect = RectF;

  uint32_t id = 0;
  Size resolution;  // the frame's size
  Rect frame;       // in pixels of the X screen
  bool isMirrored = false;
  // The physical monitor; stays the same when the display id changes.
  std::optional<std::string> physicalID;

  // Same physical monitor and, unless either is mirrored, the same resolution and frame. The id is never
  // compared.
  bool operator==(const StreamingDisplay& other) const {
    if (physicalID != other.physicalID)
      return false;
    if (isMirrored || other.isMirrored)
      return true;
    return resolution == other.resolution && frame == other.frame;
  }
};

}  // namespace orvanta
