#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/expected.h"
#include "platform/accessibility/accessibility_backend.h"
#include "platform/accessibility/window_stacking.h"

namespace platform {

struct AtspiBackendSettings {
  // Where the accessibility space's origin (the primary display's top-left corner) lies in root-window
  // coordinates, which the accessibility bus reports; asked at every conversion, since displays change.
  std::function<AXPoint()> origin = [] { return AXPoint{}; };
  // The window system's stacking order, for hit tests across overlapping windows.
  WindowStacking stacking = [] { return std::vector<StackedWindow>{}; };
};

// The desktop's accessibility interface over the accessibility bus (AT-SPI, libatspi). All bus traffic runs
// on one thread of its own ("AT-SPI"), which also delivers the notifications; calls from other threads wait
// for it. Applications are the registry's children, their children are their windows. An error when the
// accessibility bus cannot be reached.
orvanta::Expected<std::shared_ptr<AccessibilityBackend>> makeAtspiAccessibilityBackend(
    AtspiBackendSettings settings);

}  // namespace platform
