#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Renders an explanatory text as a still picture: black, the text in white at size 24, centred horizontally
// and vertically, lines wrapped at the picture's width.
class StaticTextRenderer {
 public:
  virtual ~StaticTextRenderer() = default;

  // Pixels of width x height, 4 bytes each in memory order blue, green, red, alpha (premultiplied), rows of
  // exactly 4 x width bytes. Null when the picture cannot be made.
  virtual std::shared_ptr<const std::vector<uint8_t>> render(const std::string& text,
                                                             int width,
                                                             int height) = 0;
};

}  // namespace platform
