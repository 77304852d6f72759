#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/media/media_framework.h"
#include "platform/x11/image.h"

namespace platform {

// Cuts frames into a fixed grid and encodes, as JPEG, the tiles that differ from the previous frame. Tiles on
// the right and bottom edges are cut to the frame. Not thread-safe: one caller at a time.
class TileEncoder final {
 public:
  static constexpr int kDefaultTileSize = 256;
  static constexpr int kDefaultQuality = 80;

  explicit TileEncoder(int tileSize = kDefaultTileSize, int quality = kDefaultQuality);
  ~TileEncoder();
  TileEncoder(const TileEncoder&) = delete;
  TileEncoder& operator=(const TileEncoder&) = delete;

  // The tiles of `frame` that changed since the previous call, in rows top to bottom. Every tile of the frame
  // on the first call, after `reset`, and when the frame size changed. An invalid frame gives none and is
  // not remembered.
  std::vector<TileBox> encode(const Image& frame);
  // The next frame gives every tile.
  void reset();

  int tileSize() const { return tileSize_; }

 private:
  bool tileChanged(const Image& frame, int x, int y, int width, int height) const;
  bool compress(const Image& frame, int x, int y, int width, int height, std::vector<uint8_t>& out);

  int tileSize_;
  int quality_;
  void* handle_ = nullptr;
  Image previous_;
  bool everyTile_ = true;
};

// A picture of 4 bytes a pixel in memory order blue, green, red, alpha (rows of 4 x width bytes) as an
// Image; an empty Image when the bytes do not hold width x height pixels.
Image imageFromBgra(std::span<const uint8_t> bgra, int width, int height);

}  // namespace platform
