#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The wheel buttons one scroll posts: (button, clicks) per axis that moves, vertical first. Up is button 4,
// down 5, left 6, right 7; each axis is cut to `limit` clicks.
struct WheelClicks {
  int button = 0;
  int64_t clicks = 0;
  bool operator==(const WheelClicks&) const = default;
};
std::vector<WheelClicks> wheelClicks(int64_t up, int64_t left, int64_t limit);

}  // namespace platform
