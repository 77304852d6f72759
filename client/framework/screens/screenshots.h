#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/x11/image.h"

namespace platform {
struct DisplayInfo;
}

namespace orvanta {

// Display number -> thumbnail picture.
using ThumbnailMap = std::map<uint32_t, platform::Image>;
// One screen description per display (see screen_descriptions.h); read and written here by key.
using ScreenDescriptions = nlohmann::ordered_json;

namespace OVUtil {

using ProcessDate = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// Width of every thumbnail in pixels; the height keeps the screen's proportions.
inline constexpr int kThumbnailWidth = 400;

// The thumbnail size for a screen of `width` x `height`: 400 wide, height * 400 / width high (at least 1).
platform::Rect thumbnailSize(int width, int height);

// Takes one thumbnail of each screen, one screen after another, on the process's capturing thread, and calls
// `completion` exactly once there with the map. Returns at once. A display that is gone by then gets a
// placeholder picture; a denied permission or a failed capture abandons the run and delivers an empty map.
// Privacy-curtain windows are left out of the pictures where the X server allows it.
void takeScreenshotsOfAllScreens(std::vector<platform::DisplayInfo> screens,
                                 std::function<void(ThumbnailMap)> completion);

// Writes each thumbnail as PNG text under "thumbnail" into the first entry of `entries` (a JSON array) whose
// "displayId" is an unsigned 32-bit number equal to its display number (removing "thumbnail" when the picture
// cannot be encoded); thumbnails of no entry are dropped. Then hands the list to `completion`.
void attachThumbnails(ScreenDescriptions entries,
                      const ThumbnailMap& thumbnails,
                      const std::function<void(ScreenDescriptions)>& completion);

// Base64 text (standard alphabet, padded, one line) of the picture as PNG; nothing when it cannot be encoded.
std::optional<std::string> pngBase64(const platform::Image& image);

// When this process started, from the kernel's process table; nothing when it cannot be read.
std::optional<ProcessDate> processStartDate();

}  // namespace OVUtil
}  // namespace orvanta
