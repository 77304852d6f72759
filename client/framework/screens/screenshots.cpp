#include "client/framework/screens/screenshots.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "base/base64.h"
#include "base/thread_dispatch_queue.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "platform/x11/capture_permission.h"
#include "platform/x11/display_list.h"
#include "platform/x11/png_encoder.h"
#include "platform/x11/screen_capturer.h"

namespace orvanta::OVUtil {

namespace {

constexpr std::string_view kScreenshotsComponent = "Utilities";
// The placeholder's colour for a display that could not be found (the palette's danger colour on windows).
constexpr uint8_t kPlaceholderColor[4] = {0xd9, 0x30, 0x25, 0xff};

ThreadDispatchQueue& capturingQueue() {
  // Lives for the whole process: a completion may still be running when static destruction begins.
  static auto* queue = new ThreadDispatchQueue("Screenshots");
  return *queue;
}

// Box-filter scaling: each target pixel is the mean of the source pixels it covers (one pixel when
// enlarging).
platform::Image scaled(const platform::Image& source, int width, int height) {
  platform::Image target(width, height);
  for (int ty = 0; ty < height; ++ty) {
    int y0 = static_cast<int>(static_cast<int64_t>(ty) * source.height / height);
    int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * source.height / height));
    for (int tx = 0; tx < width; ++tx) {
      int x0 = static_cast<int>(static_cast<int64_t>(tx) * source.width / width);
      int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(tx + 1) * source.width / width));
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = source.pixel(x0, y);
        for (int x = x0; x < x1; ++x, p += 4) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
          sum[3] += p[3];
        }
      }
      uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint8_t* out = target.pixel(tx, ty);
      for (int c = 0; c < 4; ++c)
        out[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return target;
}

platform::Image placeholder(const OVScreenPlatform& platform, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (platform.failedCapturePicture) {
    platform::Image drawn = platform.failedCapturePicture(width, height, localized("CaptureFailed"));
    if (drawn.valid() && drawn.width == width && drawn.height == height)
      return drawn;
  }
  platform::Image image(width, height);
  for (size_t i = 0; i < image.rgba.size(); i += 4)
    std::copy(kPlaceholderColor, kPlaceholderColor + 4, image.rgba.begin() + static_cast<long>(i));
  return image;
}

std::vector<uint32_t> privacyCurtainWindowIDs(const OVScreenPlatform& platform) {
  std::vector<uint32_t> ids =
      platform.privacyCurtainWindowIDs ? platform.privacyCurtainWindowIDs() : std::vector<uint32_t>();
  auto& logger = Logging::shared().logger();
  for (uint32_t id : ids)
    logger.debug(kScreenshotsComponent, "Adding window to privacyCurtainWindowIDs: " + std::to_string(id));
  return ids;
}

// One run of the thumbnails; gives the map, or nothing (after logging why) when the run was abandoned.
std::optional<ThumbnailMap> takeThumbnails(const std::vector<platform::DisplayInfo>& screens) {
  ThumbnailMap thumbnails;
  auto platform = OVScreenPlatform::current();
  auto& logger = Logging::shared().logger();
  auto abandon = [&](const std::string& reason) {
    logger.error(kScreenshotsComponent, "Error when taking screenshots for all screens: " + reason);
    return std::nullopt;
  };
  platform::Image capture;
  for (const auto& screen : screens) {
    uint32_t number = displayNumber(screen);
    // What may be captured now: without the permission nothing is.
    if (!platform->permission->granted())
      return abandon("The screen-capture permission is not granted.");
    auto available = platform->displays->displays();
    auto found = std::find_if(available.begin(), available.end(),
                              [&](const platform::DisplayInfo& d) { return displayNumber(d) == number; });
    if (found == available.end()) {
      thumbnails[number] = placeholder(*platform, screen.frame.width, screen.frame.height);
      logger.error(kScreenshotsComponent,
                   "Screen lookup failed when taking screenshot. Screen id: " + std::to_string(number));
      continue;
    }
    auto excluded = privacyCurtainWindowIDs(*platform);
    if (auto taken = platform->capturer->capture(found->frame, excluded, capture); !taken)
      return abandon(taken.error().message);
    auto size = thumbnailSize(screen.frame.width, screen.frame.height);
    thumbnails[number] = scaled(capture, size.width, size.height);
  }
  return thumbnails;
}

}  // namespace

platform::Rect thumbnailSize(int width, int height) {
  if (width <= 0 || height <= 0)
    return platform::Rect{0, 0, kThumbnailWidth, 1};
  int64_t scaledHeight = (static_cast<int64_t>(height) * kThumbnailWidth + width / 2) / width;
  return platform::Rect{0, 0, kThumbnailWidth,
                        static_cast<int>(std::clamp<int64_t>(scaledHeight, 1, 1 << 20))};
}

void takeScreenshotsOfAllScreens(std::vector<platform::DisplayInfo> screens,
                                 std::function<void(ThumbnailMap)> completion) {
  capturingQueue().async([screens = std::move(screens), completion = std::move(completion)] {
    if (screens.empty()) {
      completion(ThumbnailMap());
      return;
    }
    auto thumbnails = takeThumbnails(screens);
    completion(thumbnails ? std::move(*thumbnails) : ThumbnailMap());
  });
}

void attachThumbnails(ScreenDescriptions entries,
                      const ThumbnailMap& thumbnails,
                      const std::function<void(ScreenDescriptions)>& completion) {
  for (const auto& [number, image] : thumbnails) {
    if (!entries.is_array())
      break;
    for (auto& entry : entries) {
      if (!entry.is_object())
        continue;
      auto id = entry.find("displayId");
      if (id == entry.end())
        continue;
      bool matches = false;
      if (id->is_number_unsigned())
        matches = id->get<uint64_t>() == number;
      else if (id->is_number_integer())
        matches = id->get<int64_t>() >= 0 && static_cast<uint64_t>(id->get<int64_t>()) == number;
      if (!matches)
        continue;
      if (auto text = pngBase64(image))
        entry["thumbnail"] = std::move(*text);
      else
        entry.erase("thumbnail");
      break;
    }
  }
  completion(std::move(entries));
}

std::optional<std::string> pngBase64(const platform::Image& image) {
  auto& logger = Logging::shared().logger();
  if (!image.valid()) {
    logger.error(kScreenshotsComponent, "Couldn't create bitmap representation");
    return std::nullopt;
  }
  auto png = platform::encodePng(image);
  if (!png) {
    logger.error(kScreenshotsComponent, "Couldn't create PNG");
    return std::nullopt;
  }
  return base64Encode(*png);
}

std::optional<ProcessDate> processStartDate() {
  // Field 22 of /proc/self/stat is the start in clock ticks after boot; "btime" of /proc/stat is the boot
  // time.
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  auto close = stat.rfind(')');
  if (close == std::string::npos)
    return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long startTicks = 0;
  // After the command name come field 3 (state) onwards; the start time is the 20th of those.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) {
      try {
        startTicks = std::stoull(field);
      } catch (...) {
        return std::nullopt;
      }
    }
  }
  std::ifstream systemStat("/proc/stat");
  std::string key;
  long long bootTime = -1;
  while (systemStat >> key) {
    if (key == "btime") {
      systemStat >> bootTime;
      break;
    }
    systemStat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (bootTime < 0 || ticksPerSecond <= 0 || startTicks == 0)
    return std::nullopt;
  double seconds =
      static_cast<double>(bootTime) + static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond);
  return ProcessDate(std::chrono::duration<double>(seconds));
}

}  // namespace orvanta::OVUtil
