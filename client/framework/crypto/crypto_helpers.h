#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Digest and hex conversions under the request signature and the secured answers. All are pure and may run on
// any thread at the same time. Hex text is lower case, two digits a byte, first byte first, no separator.
namespace orvanta {

// HMAC-SHA-512 over the UTF-8 bytes of `message` keyed with the UTF-8 bytes of `key`: 128 hex characters.
std::string hmacSHA512Hex(std::string_view key, std::string_view message);

// One two-digit text per byte; joining them without a separator gives the hex text of the bytes.
std::vector<std::string> hexEncodedBytes(const std::vector<uint8_t>& bytes);

// The hex text of `bytes` (hexEncodedBytes joined).
std::string hexString(const std::vector<uint8_t>& bytes);

// Parses two characters at a time (a lone last character forms its own piece), either letter case, and stops
// at the first piece that is not hex: bad text only shortens the result, it never fails.
std::vector<uint8_t> bytesFromHex(std::string_view text);

// Hex text of the byte-wise exclusive-or of the two hex texts; the longer one's extra bytes come out
// unchanged.
std::string combineHexKeyParts(std::string_view first, std::string_view second);

}  // namespace orvanta
