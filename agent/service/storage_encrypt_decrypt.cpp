#include "agent/service/storage_encrypt_decrypt.h"

#include "agent/service/config_plist.h"
#include "base/base64.h"
#include "client/framework/crypto/aes256.h"
#include "client/framework/crypto/sealed_box.h"

namespace tarsel {

std::vector<uint8_t> StorageEncryptDecrypt::makeSalt() {
  // An empty salt (the kernel gave no random bytes) makes the caller refuse to encrypt.
  return orvanta::AES256::randomBytes(kSaltLength).value_or(std::vector<uint8_t>{});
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
  if (!config_plist::isValidUtf8(
          std::string_view(reinterpret_cast<const char*>(clear->data()), clear->size())))
    return std::optional<std::string>{};
  return std::optional<std::string>(std::string(clear->begin(), clear->end()));
}

bool StorageEncryptDecrypt::hasProtectedShape(std::string_view text) {
  auto bytes = orvanta::base64Decode(text);
  return bytes && bytes->size() >= kSmallestProtectedLength;
}

}  // namespace tarsel
