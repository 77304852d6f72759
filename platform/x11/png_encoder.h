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

// Decodes a PNG into RGBA; for tests and tools that check what was encoded. Gives nothing when it is not a
// PNG.
std::optional<Image> decodePng(const std::vector<uint8_t>& bytes);

}  // namespace platform
