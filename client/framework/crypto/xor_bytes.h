#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvanta {

// Byte-wise exclusive-or of two byte strings. The result is as long as the longer input: over the length of
// the shorter one each byte is the exclusive-or of the bytes at that position, and the rest of the longer one
// follows unchanged. Two empty inputs give an empty result.
std::vector<uint8_t> xorBytes(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);

}  // namespace orvanta
