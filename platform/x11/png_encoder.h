#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/image.h"

namespace platform {

// Encodes the picture as an 8-bit RGBA PNG. Gives nothing (with the reason in `error`) for an invalid picture
// or when the encoder fails.
std::optional<std::vector<uint8_t>> encodePng(const Image& image, std::string& error);

// The most pixels `decodePng` accepts (8192 x 8192, 256 MiB of RGBA; an 8K display has half as many): a
// header alone can ask for 32768 x 32768 (4 GiB) in a file of a few dozen bytes.
inline constexpr uint64_t kMaxPngPixels = uint64_t{1} << 26;

// Decodes a PNG into RGBA; for tests and tools that check what was encoded. Gives nothing when it is not a
// PNG, is damaged or holds more than kMaxPngPixels pixels; the second form says why in `error`.
std::optional<Image> decodePng(const std::vector<uint8_t>& bytes);
std::optional<Image> decodePng(const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace platform
