#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/x11/image.h"

namespace platform {

// Copies what the X screen shows into memory. One capturer serves one thread at a time (calls are
// serialised).
class ScreenCapturer {
 public:
  virtual ~ScreenCapturer() = default;

  // Captures `region` (root-window pixels, clipped to the screen) into `into`, reusing its buffer. Top-level
  // windows whose X ids are in `excludedWindows` (or whose descendants are) are left out, showing what lies
  // under them, where the server offers XComposite; without it they stay in and a warning is logged once. The
  // server keeps window contents apart from the first capture on: a window that a curtain already covered
  // then shows the curtain until its owner repaints it. A failure's error is a readable reason.
  virtual orvanta::Expected<void> capture(const Rect& region,
                                          const std::vector<uint32_t>& excludedWindows,
                                          Image& into) = 0;

  // As `capture`, for a caller that captures the same region again and again into the same picture, and
  // sets `changed` to where the picture changed (rectangles in the region's coordinates, possibly none) when
  // the capturer knows: from the server's notices of what it drew (the X DAMAGE extension), only those parts
  // are read; without them the whole region is read and compared with the previous picture on the way in.
  // `changed` is left empty, meaning anything may have changed, for a first capture, a new region or picture,
  // or left-out windows.
  virtual orvanta::Expected<void> captureChanges(const Rect& region,
                                                 const std::vector<uint32_t>& excludedWindows,
                                                 Image& into,
                                                 std::optional<std::vector<Rect>>& changed) {
    changed.reset();
    return capture(region, excludedWindows, into);
  }
  // Ends what `captureChanges` keeps up while frames are taken (the server's notices of every drawing, which
  // would pile up while nobody reads them); the next `captureChanges` starts it again with a whole read.
  virtual void stopChangeTracking() {}
};

// How `captureChanges` learns what changed: from the server's notices where it offers them, or always by
// comparing pixels (as on a server without them).
enum class ChangeTracking { serverNotices, comparison };

// A capturer on the X server named by $DISPLAY, through XShm (plain XGetImage when shared memory is refused).
std::unique_ptr<ScreenCapturer> makeX11ScreenCapturer(
    ChangeTracking tracking = ChangeTracking::serverNotices);

}  // namespace platform
