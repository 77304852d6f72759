#pragma once

#include <cstdint>
#include <vector>

#include "base/expected.h"
#include "platform/x11/image.h"

namespace platform {

// Encodes the picture as an 8-bit RGBA PNG. An error for an invalid picture or when the encoder fails.
orvanta::Expected<std::vector<uint8_t>> encodePng(const Image& image);

// The most pixels `decodePng` accepts (8192 x 8192, 256 MiB of RGBA; an 8K display has half as many): a
// header alone can ask for 32768 x 32768 (4 GiB) in a file of a few dozen bytes.
inline constexpr uint64_t kMaxPngPixels = uint64_t{1} << 26;

// Decodes a PNG into RGBA; for tests and tools that check what was encoded. An error when it is not a PNG, is
// damaged or holds more than kMaxPngPixels pixels.
orvanta::Expected<Image> decodePng(const std::vector<uint8_t>& bytes);

}  // namespace platform
