#include "client/framework/screens/screen_descriptions.h"

#include <fmt/format.h>

#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/logging/logging.h"
#include "platform/x11/display_list.h"

namespace orvanta::OVUtil {

namespace {

constexpr std::string_view kScreenDescriptionsComponent = "Utilities";

}  // namespace

ScreenDescriptions screenDescriptions(const std::vector<platform::DisplayInfo>& screens) {
  ScreenDescriptions list = ScreenDescriptions::array();
  if (screens.empty())
    return list;
  // The X screen's origin need not be a corner of the primary display, so every rectangle is moved to make
  // the primary's top-left corner the origin.
  const double originX = screens.front().frame.x;
  const double originY = screens.front().frame.y;
  auto& logger = Logging::shared().logger();
  for (const auto& screen : screens) {
    const double x = screen.frame.x;
    const double y = screen.frame.y;
    const double width = screen.frame.width;
    const double height = screen.frame.height;
    logger.debug(kScreenDescriptionsComponent,
                 fmt::format("Screen({:.1f}, {:.1f}, {:.1f}, {:.1f})", x, y, width, height));
    ScreenDescriptions description = ScreenDescriptions::object();
    uint32_t number = displayNumber(screen);
    description["id"] = number;
    description["displayId"] = number;
    description["scale"] = 1.0;
    ScreenDescriptions rect = ScreenDescriptions::object();
    rect["left"] = x - originX;
    rect["right"] = x - originX + width;
    rect["top"] = y - originY;
    rect["bottom"] = y - originY + height;
    rect["width"] = width;
    rect["height"] = height;
    description["rect"] = std::move(rect);
    list.push_back(std::move(description));
  }
  return list;
}

void screensPayload(bool withThumbnails, std::function<void(ScreenDescriptions)> completion) {
  auto screens = OVScreenPlatform::current()->displays->displays();
  auto list = screenDescriptions(screens);
  if (!withThumbnails || screens.empty()) {
    completion(std::move(list));
    return;
  }
  takeScreenshotsOfAllScreens(
      std::move(screens),
      [list = std::move(list), completion = std::move(completion)](ThumbnailMap thumbnails) mutable {
        attachThumbnails(std::move(list), thumbnails, completion);
      });
}

void screenThumbnailsPayload(bool withThumbnails, std::function<void(ScreenDescriptions)> completion) {
  screensPayload(withThumbnails, std::move(completion));
}

void streamSettingsPayload(bool withThumbnails,
                           double scale,
                           uint32_t displayID,
                           bool autoAllowRemoteControl,
                           std::string type,
                           std::function<void(StreamSettingsPayload)> completion) {
  screensPayload(withThumbnails, [=, type = std::move(type),
                                  completion = std::move(completion)](ScreenDescriptions displays) {
    completion(StreamSettingsPayload{std::move(displays), scale, displayID, autoAllowRemoteControl, type});
  });
}

}  // namespace orvanta::OVUtil
