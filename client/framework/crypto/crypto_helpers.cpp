#include "client/framework/crypto/crypto_helpers.h"

#include <array>
#include <optional>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "base/hex.h"
#include "client/framework/crypto/xor_bytes.h"

namespace orvanta {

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
    pieces.push_back(hexEncode(std::span(&byte, 1)));
  return pieces;
}

std::string hexString(const std::vector<uint8_t>& bytes) {
  return hexEncode(bytes);
}

std::vector<uint8_t> bytesFromHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2 + 1);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigitValue(text[i]);
    if (high < 0)
      break;
    if (i + 1 == text.size()) {
      bytes.push_back(static_cast<uint8_t>(high));
      break;
    }
    const int low = hexDigitValue(text[i + 1]);
    if (low < 0)
      break;
    bytes.push_back(static_cast<uint8_t>((high << 4) | low));
  }
  return bytes;
}

std::string combineHexKeyParts(std::string_view first, std::string_view second) {
  return hexString(xorBytes(bytesFromHex(first), bytesFromHex(second)));
}

}  // namespace orvanta
