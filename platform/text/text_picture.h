#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The colour of a picture's pixel: red, green, blue, alpha.
struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0xff;
};

// A picture of `width` x `height` filled with `background`, `text` drawn on it in `foreground` with the
// desktop's general font (regular weight) of `pixelSize` pixels, centred in both directions and wrapped at
// words to the picture's width. Pixels of 4 bytes in memory order red, green, blue, alpha, rows of exactly
// 4 x width bytes. Empty when nothing can be drawn (no size, or no application object for the fonts). Any
// thread, once the application object exists.
std::vector<uint8_t> drawCentredText(const std::string& text,
                                     int width,
                                     int height,
                                     Rgba background,
                                     Rgba foreground,
                                     int pixelSize);

}  // namespace platform
