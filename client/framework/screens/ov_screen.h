#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace platform {
struct DisplayInfo;
}

namespace orvanta {

// For screens, in pixels of the X screen (origin top left, y down).
using OVRect = RectF;

// One display as the streaming, remote-control and annotation code sees it. A plain value.
struct OVScreen {
  OVRect frame{0, 0, 1680, 1050};
  double backingScaleFactor = 2.0;  // device pixels per point
  uint32_t UID = 1;                 // the display number (`OVUtil::displayNumber`)

  OVScreen() = default;
  // From a monitor of the display list: its frame in root-window pixels, scale 1 (X11 has no per-monitor
  // scale: a point is a pixel), its display number.
  explicit OVScreen(const platform::DisplayInfo& screen);

  bool operator==(const OVScreen&) const = default;
};

}  // namespace orvanta
