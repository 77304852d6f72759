#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/media/events/streaming_model.h"

namespace orvanta {

// Where the red frame goes: the frame of the shared display while the stream is active, sharing is possible
// and that display is in the list; nothing otherwise (the frame is hidden).
std::optional<StreamingDisplay::Rect> screenBorderFrame(const std::optional<StreamingModel>& model,
                                                        bool ableToShareScreen);

// "Showing screen border frame (x, y, width, height)", each number in its shortest form with at least one
// decimal place: (0.0, 0.0, 1440.0, 900.0).
std::string screenBorderLogLine(const StreamingDisplay::Rect& frame);

// The frame's look.
inline constexpr double kScreenBorderWidth = 3.0;
inline constexpr double kScreenBorderCornerRadius = 10.0;
inline constexpr const char* kScreenBorderColor = "#FF0000";

}  // namespace orvanta
