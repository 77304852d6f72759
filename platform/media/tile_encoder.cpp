#include "platform/media/tile_encoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/log/log.h"

namespace platform {

namespace {
constexpr std::string_view kTileEncoderComponent = "Media Tiles";
}

TileEncoder::TileEncoder(int tileSize, int quality)
    : tileSize_(std::max(16, tileSize)), quality_(std::clamp(quality, 1, 100)), handle_(tjInitCompress()) {
  if (handle_ == nullptr)
    log(LogLevel::error, kTileEncoderComponent, "Cannot create a JPEG compressor");
}

TileEncoder::~TileEncoder() {
  if (handle_ != nullptr)
    tjDestroy(static_cast<tjhandle>(handle_));
}

void TileEncoder::reset() {
  everyTile_ = true;
}

bool TileEncoder::tileChanged(const Image& frame, int x, int y, int width, int height) const {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int row = y; row < y + height; ++row) {
    if (std::memcmp(frame.pixel(x, row), previous_.pixel(x, row), rowBytes) != 0)
      return true;
  }
  return false;
}

bool TileEncoder::compress(const Image& frame,
                           int x,
                           int y,
                           int width,
                           int height,
                           std::vector<uint8_t>& out) {
  if (handle_ == nullptr)
    return false;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  int result = tjCompress2(static_cast<tjhandle>(handle_), frame.pixel(x, y), width, frame.width * 4, height,
                           TJPF_RGBA, &jpeg, &size, TJSAMP_420, quality_, TJFLAG_FASTDCT);
  if (result != 0) {
    log(LogLevel::error, kTileEncoderComponent,
        std::string("JPEG compression failed: ") + tjGetErrorStr2(static_cast<tjhandle>(handle_)));
    tjFree(jpeg);
    return false;
  }
  out.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  return true;
}

std::vector<TileBox> TileEncoder::encode(const Image& frame) {
  std::vector<TileBox> tiles;
  if (!frame.valid())
    return tiles;
  const bool every = everyTile_ || previous_.width != frame.width || previous_.height != frame.height;
  for (int y = 0, gridY = 0; y < frame.height; y += tileSize_, ++gridY) {
    for (int x = 0, gridX = 0; x < frame.width; x += tileSize_, ++gridX) {
      const int width = std::min(tileSize_, frame.width - x);
      const int height = std::min(tileSize_, frame.height - y);
      if (!every && !tileChanged(frame, x, y, width, height))
        continue;
      TileBox tile{x, y, width, height, gridX, gridY, {}};
      if (compress(frame, x, y, width, height, tile.jpegData))
        tiles.push_back(std::move(tile));
      if (!every) {
        // Only the changed tiles differ from the stored frame: copy just those.
        for (int row = y; row < y + height; ++row)
          std::memcpy(previous_.pixel(x, row), frame.pixel(x, row), static_cast<size_t>(width) * 4);
      }
    }
  }
  if (every)
    previous_ = frame;
  everyTile_ = false;
  return tiles;
}

Image imageFromBgra(std::span<const uint8_t> bgra, int width, int height) {
  if (width <= 0 || height <= 0 ||
      bgra.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return Image();
  }
  Image image(width, height);
  for (size_t i = 0; i < bgra.size(); i += 4) {
    image.rgba[i] = bgra[i + 2];
    image.rgba[i + 1] = bgra[i + 1];
    image.rgba[i + 2] = bgra[i];
    image.rgba[i + 3] = bgra[i + 3];
  }
  return image;
}

}  // namespace platform
