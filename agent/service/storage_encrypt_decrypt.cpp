#include "agent/service/storage_encrypt_decrypt.h"

#include "base/base64.h"
#include "client/framework/crypto/aes256.h"
#include "client/framework/crypto/sealed_box.h"

namespace tarsel {

namespace {

bool isUtf8(const std::vector<uint8_t>& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t lead = bytes[i];
    std::size_t follow = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      follow = 1;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      follow = 2;
      codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      follow = 3;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    if (i + follow >= bytes.size())
      return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80)
        return false;
      codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[follow] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += follow + 1;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> StorageEncryptDecrypt::makeSalt() {
  return orvanta::AES256::randomBytes(kSaltLength);
}

std::optional<std::vector<uint8_t>> StorageEncryptDecrypt::deriveKey(std::string_view keyMaterial,
                                                                     const std::vector<uint8_t>& salt) {
  return orvanta::sealed_box::hkdfSha256(keyMaterial, salt, {}, orvanta::sealed_box::kKeyLength);
}

std::optional<std::string> StorageEncryptDecrypt::encrypt(std::string_view clear,
                                                          std::string_view keyMaterial) {
  std::vector<uint8_t> bytes = makeSalt();
  if (bytes.size() != kSaltLength)
    return std::nullopt;
  auto key = deriveKey(keyMaterial, bytes);
  if (!key)
    return std::nullopt;
  auto box = orvanta::sealed_box::seal(*key, clear);
  if (!box)
    return std::nullopt;
  bytes.insert(bytes.end(), box->begin(), box->end());
  return orvanta::base64Encode(bytes);
}

StorageEncryptDecrypt::OpenResult StorageEncryptDecrypt::decrypt(std::string_view protectedText,
                                                                 std::string_view keyMaterial) {
  auto bytes = orvanta::base64Decode(protectedText);
  if (!bytes || bytes->size() <= kSaltLength)
    return std::optional<std::string>{};
  std::vector<uint8_t> salt(bytes->begin(), bytes->begin() + kSaltLength);
  std::vector<uint8_t> box(bytes->begin() + kSaltLength, bytes->end());
  if (box.size() < orvanta::sealed_box::kNonceLength + orvanta::sealed_box::kTagLength)
    return OpenError::incorrectParameterSize;
  auto key = deriveKey(keyMaterial, salt);
  if (!key)
    return OpenError::authenticationFailed;
  auto clear = orvanta::sealed_box::open(*key, box);
  if (!clear)
    return OpenError::authenticationFailed;
  if (!isUtf8(*clear))
    return std::optional<std::string>{};
  return std::optional<std::string>(std::string(clear->begin(), clear->end()));
}

bool StorageEncryptDecrypt::hasProtectedShape(std::string_view text) {
  auto bytes = orvanta::base64Decode(text);
  return bytes && bytes->size() >= kSmallestProtectedLength;
}

}  // namespace tarsel
