#include "client/framework/screens/ov_screen_platform.h"

#include <mutex>
#include <utility>

#include "client/logging/logging.h"
#include "platform/x11/capture_permission.h"
#include "platform/x11/desktop_session.h"
#include "platform/x11/display_list.h"
#include "platform/x11/lock_state.h"
#include "platform/x11/screen_capturer.h"

namespace orvanta {

namespace {

std::mutex& platformLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<const OVScreenPlatform>& platformSlot() {
  static std::shared_ptr<const OVScreenPlatform> slot;
  return slot;
}

}  // namespace

std::shared_ptr<OVScreenPlatform> OVScreenPlatform::makeDefault() {
  auto platform = std::make_shared<OVScreenPlatform>();
  platform->displays = platform::makeX11DisplayList();
  platform->capturer = platform::makeX11ScreenCapturer();
  platform->lockState = platform::makeX11LockState();
  platform->permission = platform::makeX11CapturePermission();
  platform->desktopSession = platform::makeX11DesktopSession();
  platform->privacyCurtainWindowIDs = [] { return std::vector<uint32_t>(); };
  platform->currentDisplayID = [] { return std::optional<uint32_t>(); };
  return platform;
}

std::shared_ptr<const OVScreenPlatform> OVScreenPlatform::current() {
  std::lock_guard<std::mutex> guard(platformLock());
  auto& slot = platformSlot();
  if (!slot)
    slot = makeDefault();
  return slot;
}

void OVScreenPlatform::install(std::shared_ptr<const OVScreenPlatform> platform) {
  std::shared_ptr<const OVScreenPlatform> previous;
  std::lock_guard<std::mutex> guard(platformLock());
  previous = std::exchange(platformSlot(), std::move(platform));
}

void OVScreenPlatform::update(const std::function<void(OVScreenPlatform&)>& change) {
  std::lock_guard<std::mutex> guard(platformLock());
  auto& slot = platformSlot();
  auto next = std::make_shared<OVScreenPlatform>(slot ? *slot : *makeDefault());
  change(*next);
  slot = std::move(next);
}

bool desktopScreenReachable() {
  auto platform = OVScreenPlatform::current();
  if (!platform || !platform->desktopSession)
    return true;
  const auto facts = platform->desktopSession->facts();
  const bool reachable = platform::screenReachableThroughX(facts);
  static std::once_flag logged;
  std::call_once(logged, [&] {
    if (reachable)
      Logging::shared().logger().info("Screens", "Desktop session: " + platform::describe(facts));
    else
      Logging::shared().logger().error(
          "Screens", "Desktop session: " + platform::describe(facts) +
                         ": a Wayland session, whose screen cannot be shared or controlled through X11");
  });
  return reachable;
}

}  // namespace orvanta
