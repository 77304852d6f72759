#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

#include "client/collaboration/enhanced_logging_controller.h"
#include "platform/input/input_event.h"
#include "platform/input/input_monitor.h"
#include "platform/input/pointer_windows.h"

namespace orvanta {

// Where the primary monitor lies in root-window coordinates: the recorder counts from its bottom-left corner,
// y up.
struct PrimaryMonitorOrigin {
  double left = 0;
  double bottom = 0;  // the root y of its lower edge (top + height)
};

// The recorder's record of a button event: left and right presses and releases only (1 left down, 2 left up,
// 3 right down, 4 right up); none for other events and for events without a position. `onOwnWindow` says the
// click went to one of this program's windows; injected input (remote control) carries marker 1, the user's
// own 0.
std::optional<RecordedClick> recordedClick(const platform::InputEvent& event,
                                           bool onOwnWindow,
                                           const PrimaryMonitorOrigin& primary);

// What the click monitor reads of the desktop.
struct RecorderClickSources {
  // A new monitor of every input event of the X server; null when none can be made.
  std::function<std::unique_ptr<platform::InputMonitor>()> makeMonitor;
  // Read on the monitor's thread for every button event.
  std::shared_ptr<platform::PointerWindows> windows;
  // Read once whenever monitoring starts.
  std::function<PrimaryMonitorOrigin()> primaryMonitor;
  pid_t ownProcess = 0;
};

// The program's sources: the X server of $DISPLAY and this process.
RecorderClickSources x11RecorderClickSources();

// The enhanced-logging loop's click monitor over `sources`: each call starts a monitor that hands every
// recorded click to the handler on the monitor's thread; releasing the handle stops it (not from the handler).
// A monitor that cannot start is logged and gives a handle that watches nothing.
EnhancedLoggingController::ClickMonitor recorderClickMonitor(RecorderClickSources sources);

}  // namespace orvanta
