#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/framework/screens/screenshots.h"

namespace platform {
struct DisplayInfo;
}

namespace orvanta::OVUtil {

// The screen descriptions of `screens` (primary first), without thumbnails: a JSON array with one object per
// display: "id" and "displayId" (the display number), "scale", and "rect" {"left", "right", "top", "bottom",
// "width", "height"} in pixels relative to the primary display's top-left corner, y down. Logs each frame.
ScreenDescriptions screenDescriptions(const std::vector<platform::DisplayInfo>& screens);

// Describes the displays and, when `withThumbnails`, has them photographed and adds the "thumbnail" texts;
// then calls `completion` exactly once with the list, on the capturing thread when thumbnails were taken and
// on the caller's thread otherwise. With no display at all the list is empty.
void screensPayload(bool withThumbnails, std::function<void(ScreenDescriptions)> completion);

// The same collection for the stream-settings channel's thumbnails message (a request-set under
// "thumbnails").
void screenThumbnailsPayload(bool withThumbnails, std::function<void(ScreenDescriptions)> completion);

// The values of one stream-settings message together with the display list they carry under "thumbnails".
struct StreamSettingsPayload {
  ScreenDescriptions displays;
  double scale = 1.0;
  uint32_t displayID = 0;
  bool autoAllowRemoteControl = false;
  std::string type;  // "webRTC" or "tiles"
};

// The same collection, handed on with the stream-settings values for the stream-settings message.
void streamSettingsPayload(bool withThumbnails,
                           double scale,
                           uint32_t displayID,
                           bool autoAllowRemoteControl,
                           std::string type,
                           std::function<void(StreamSettingsPayload)> completion);

}  // namespace orvanta::OVUtil
