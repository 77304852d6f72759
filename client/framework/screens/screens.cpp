#include "client/framework/screens/screens.h"

#include <mutex>

#include "client/framework/screens/ov_screen_platform.h"
#include "platform/x11/capture_permission.h"
#include "platform/x11/display_list.h"
#include "platform/x11/lock_state.h"

namespace orvanta {

void ScreenRecordingPermissionRequest::request(platform::CapturePermission& permission) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (requested_)
      return;
    requested_ = true;
  }
  permission.request();
}

}  // namespace orvanta

namespace orvanta::OVUtil {

namespace {

constexpr size_t kMaxDisplays = 16;

}  // namespace

std::vector<OVScreen> getScreenObjects() {
  auto platform = OVScreenPlatform::current();
  std::vector<OVScreen> result;
  for (const auto& display : platform->displays->displays()) {
    if (result.size() == kMaxDisplays)
      break;
    OVScreen screen;
    screen.UID = displayNumber(display);
    screen.frame =
        OVRect{0, 0, static_cast<double>(display.frame.width), static_cast<double>(display.frame.height)};
    result.push_back(screen);
  }
  return result;
}

OVScreen screen(std::optional<uint32_t> displayID) {
  auto platform = OVScreenPlatform::current();
  if (!displayID && platform->currentDisplayID)
    displayID = platform->currentDisplayID();
  auto displays = platform->displays->displays();
  if (displayID) {
    for (const auto& display : displays) {
      if (displayNumber(display) == *displayID)
        return OVScreen(display);
    }
  }
  if (displays.empty())
    return OVScreen();
  return OVScreen(displays.front());
}

bool isScreenLocked() {
  auto platform = OVScreenPlatform::current();
  return platform->lockState->screenLocked().value_or(false);
}

void requestScreenRecordingPermission() {
  static ScreenRecordingPermissionRequest gate;
  gate.request(*OVScreenPlatform::current()->permission);
}

uint32_t displayNumber(const platform::DisplayInfo& screen) {
  return screen.id;
}

}  // namespace orvanta::OVUtil
