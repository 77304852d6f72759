#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/display_list.h"

namespace platform {

// The mode a display runs in.
struct DisplayMode {
  int width = 0;
  int height = 0;
  double refreshRate = 0;  // Hz; 0 when unknown

  bool operator==(const DisplayMode&) const = default;
};

// One display with its mode, as a configuration snapshot holds it.
struct DisplayState {
  DisplayInfo info;
  std::optional<DisplayMode> mode;  // none for a monitor without an active output
  bool mirrored = false;            // its output shows the same picture as another one

  bool operator==(const DisplayState&) const = default;
};

// What changed for one display, as bits.
enum DisplayChangeFlags : uint32_t {
  kDisplayBeginConfiguration = 0x1,
  kDisplayMoved = 0x2,
  kDisplaySetMain = 0x4,
  kDisplaySetMode = 0x8,
  kDisplayAdd = 0x10,
  kDisplayRemove = 0x20,
  kDisplayEnabled = 0x100,
  kDisplayDisabled = 0x200,
  kDisplayMirror = 0x400,
  kDisplayUnMirror = 0x800,
  kDisplayDesktopShapeChanged = 0x1000,
};

struct DisplayChange {
  uint32_t displayId = 0;
  uint32_t flags = 0;

  bool operator==(const DisplayChange&) const = default;
};

// The changes that lead from one snapshot to the next: removed displays first, then the others in the order
// of `after`. A display whose size changed without a mode change (a monitor laid out anew) reports a desktop
// shape change; a new primary reports set-main.
std::vector<DisplayChange> displayChanges(const std::vector<DisplayState>& before,
                                          const std::vector<DisplayState>& after);

// Watches the display configuration of the X server on a connection and thread of its own.
class DisplayConfigurationMonitor {
 public:
  using Callback = std::function<void(const DisplayChange& change)>;

  virtual ~DisplayConfigurationMonitor() = default;

  // The displays now (a fresh query).
  virtual std::vector<DisplayState> snapshot() = 0;
  // Begins watching; `callback` runs on the monitor's thread once per changed display per notification
  // burst. A second call replaces the callback.
  virtual void start(Callback callback) = 0;
  // Stops watching; no callback runs after it returns.
  virtual void stop() = 0;
};

// A monitor of the X server named by $DISPLAY (XRandR screen, crtc and output notifications).
std::unique_ptr<DisplayConfigurationMonitor> makeX11DisplayConfigurationMonitor();

}  // namespace platform
