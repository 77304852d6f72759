#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/framework/screens/ov_screen.h"

#include <mutex>

namespace platform {
class CapturePermission;
struct DisplayInfo;
}  // namespace platform

namespace orvanta {

// The gate behind `OVUtil::requestScreenRecordingPermission`: only its first request is passed on. The
// process has one; tests make their own.
class ScreenRecordingPermissionRequest final {
 public:
  // Asks `permission` for access on the first call only; safe from any thread.
  void request(platform::CapturePermission& permission);

 private:
  std::mutex lock_;
  bool requested_ = false;
};

}  // namespace orvanta

namespace orvanta::OVUtil {

// The online displays (at most 16), each with frame (0, 0, pixel width, pixel height), the display number as
// `UID` and the scale left at its initial 2.0 (it is not measured here). Empty without displays.
std::vector<OVScreen> getScreenObjects();

// The display with that number; without a number, the display the streaming loop shows (when there is a
// streaming model). Falls back to the main display (the primary, first in the list) and, with no display at
// all, to an `OVScreen` with its initial values.
OVScreen screen(std::optional<uint32_t> displayID = std::nullopt);

// Whether the session's screen is locked or its screensaver runs; false when nothing can tell.
bool isScreenLocked();

// Asks the system for the screen-capture permission, only on the first call of the process; the answer is
// read through the permission itself. Safe from any thread.
void requestScreenRecordingPermission();

// The display number of a monitor of the display list (0 for a monitor without one).
uint32_t displayNumber(const platform::DisplayInfo& screen);

}  // namespace orvanta::OVUtil
