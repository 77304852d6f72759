#include "client/framework/crypto/crypto_helpers.h"

#include <array>
#include <optional>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "client/framework/crypto/xor_bytes.h"

namespace orvanta {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::optional<uint8_t> hexValue(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f')
    return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

}  // namespace

std::string hmacSHA512Hex(std::string_view key, std::string_view message) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // A non-null pointer for an empty key: the library treats a null key as "reuse the previous one".
  static const unsigned char kEmpty = 0;
  const void* keyData =
      key.empty() ? static_cast<const void*>(&kEmpty) : static_cast<const void*>(key.data());
  const unsigned char* messageData =
      message.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(message.data());
  HMAC(EVP_sha512(), keyData, static_cast<int>(key.size()), messageData, message.size(), digest.data(),
       &length);
  return hexString(std::vector<uint8_t>(digest.begin(), digest.begin() + length));
}

std::vector<std::string> hexEncodedBytes(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> pieces;
  pieces.reserve(bytes.size());
  for (uint8_t byte : bytes)
    pieces.push_back(std::string{kHexDigits[byte >> 4], kHexDigits[byte & 0x0f]});
  return pieces;
}

std::string hexString(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0x0f]);
  }
  return text;
}

std::vector<uint8_t> bytesFromHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2 + 1);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    auto high = hexValue(text[i]);
    if (!high)
      break;
    if (i + 1 == text.size()) {
      bytes.push_back(*high);
      break;
    }
    auto low = hexValue(text[i + 1]);
    if (!low)
      break;
    bytes.push_back(static_cast<uint8_t>((*high << 4) | *low));
  }
  return bytes;
}

std::string combineHexKeyParts(std::string_view first, std::string_view second) {
  return hexString(xorBytes(bytesFromHex(first), bytesFromHex(second)));
}

}  // namespace orvanta
