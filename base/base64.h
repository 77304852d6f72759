#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Standard Base64 (RFC 4648 alphabet with '+' and '/'), padded with '=' to a multiple of four characters.
std::string base64Encode(const std::vector<uint8_t>& bytes);
std::string base64Encode(std::string_view bytes);

// Strict decoding, the counterpart of `base64Encode`: the text must be padded to a multiple of four
// characters and hold nothing but the alphabet (no line breaks or blanks); padding bits must be zero.
// Anything else gives nothing.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace orvanta
