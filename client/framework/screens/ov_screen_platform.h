#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "platform/x11/image.h"

namespace platform {
class CapturePermission;
class DesktopSession;
class DisplayList;
class LockState;
class ScreenCapturer;
}  // namespace platform

namespace orvanta {

// What the screen helpers of `OVUtil` use of the machine: the display list, the capturer, the lock state and
// the capture permission, plus two answers that other parts of the client give. One immutable set is current
// at a time; `install` swaps it in one step, so a helper running on another thread keeps the set it started
// with.
struct OVScreenPlatform {
  std::shared_ptr<platform::DisplayList> displays;
  std::shared_ptr<platform::ScreenCapturer> capturer;
  std::shared_ptr<platform::LockState> lockState;
  std::shared_ptr<platform::CapturePermission> permission;
  // Whether the screen a person sees is reachable through the X server at all (not on a Wayland session).
  std::shared_ptr<platform::DesktopSession> desktopSession;
  // The X window ids of the privacy-curtain windows, in the order of the application's window list; empty
  // when no curtain is up. Set by the curtain's owner; called on the capturing thread, so it must do its own
  // hop.
  std::function<std::vector<uint32_t>()> privacyCurtainWindowIDs;
  // The display the streaming loop shows (its model's `currentDisplayID`), nothing while there is no
  // streaming model. Set by whoever publishes that model.
  std::function<std::optional<uint32_t>()> currentDisplayID;
  // The picture that stands for a display that could not be found: `width` x `height`, the theme's danger
  // colour with `text` in white across its middle. Set by the program, which has the theme and the fonts;
  // called on the capturing thread. Unset, or when it gives no picture of that size, the placeholder is the
  // default palette's danger colour alone.
  std::function<platform::Image(int width, int height, const std::string& text)> failedCapturePicture;

  // The current set; on first use the X11 implementations of $DISPLAY, no curtain and no streaming model.
  static std::shared_ptr<const OVScreenPlatform> current();
  // Replaces the current set; null restores the X11 defaults.
  static void install(std::shared_ptr<const OVScreenPlatform> platform);
  // Replaces the current set by a copy of it changed by `change` (atomic with respect to other `update`
  // calls).
  static void update(const std::function<void(OVScreenPlatform&)>& change);
  // The X11 defaults.
  static std::shared_ptr<OVScreenPlatform> makeDefault();
};

// Whether the current set's desktop shows its screen through the X server (true without a session reader).
// The first answer is logged with the facts behind it.
bool desktopScreenReachable();

}  // namespace orvanta
