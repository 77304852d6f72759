#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/edid.h"
#include "platform/x11/image.h"

namespace platform {

// One monitor of the X screen as XRandR describes it.
struct DisplayInfo {
  // The display number: the X atom of the monitor's name, stable while the X server runs and never 0.
  uint32_t id = 0;
  std::string name;  // "DP-1", or the name given to `xrandr --setmonitor`
  Rect frame;        // pixels in root-window coordinates (origin top left of the X screen, y down)
  int widthMillimeters = 0;
  int heightMillimeters = 0;
  bool primary = false;
  std::optional<EdidIdentity> edid;  // of the monitor's first output, when it has one

  bool operator==(const DisplayInfo&) const = default;
};

// The list of monitors. Thread-safe; every call asks the X server afresh.
class DisplayList {
 public:
  virtual ~DisplayList() = default;

  // The monitors, the primary first and the others in XRandR's order. Empty when there is no X server or no
  // active monitor.
  virtual std::vector<DisplayInfo> displays() = 0;
};

// Moves the primary monitor to the front and keeps the others in order; with no primary the list is
// unchanged.
void orderPrimaryFirst(std::vector<DisplayInfo>& displays);

// The display list of the X server named by $DISPLAY.
std::unique_ptr<DisplayList> makeX11DisplayList();

}  // namespace platform
