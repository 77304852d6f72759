#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/geometry.h"

namespace platform {

// A picture in memory: 8-bit red, green, blue and alpha per pixel, rows top to bottom with no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

  bool empty() const { return width <= 0 || height <= 0; }
  // True when the buffer holds exactly width x height pixels.
  bool valid() const {
    return width > 0 && height > 0 &&
           rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  }
  uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }

  bool operator==(const Image&) const = default;
};

// A rectangle in pixels of the X screen (origin top left, y down).
using Rect = orvanta::RectI;

}  // namespace platform
