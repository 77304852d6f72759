#include "client/framework/crypto/sealed_box.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace orvanta::sealed_box {

namespace {

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct PkeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::optional<std::vector<uint8_t>> hkdfSha256(std::string_view keyMaterial,
                                               const std::vector<uint8_t>& salt,
                                               std::string_view info,
                                               std::size_t length) {
  std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  if (!context || EVP_PKEY_derive_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(), static_cast<int>(salt.size())) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(context.get(), bytesOf(keyMaterial), static_cast<int>(keyMaterial.size())) <=
          0 ||
      EVP_PKEY_CTX_add1_hkdf_info(context.get(), bytesOf(info), static_cast<int>(info.size())) <= 0)
    return std::nullopt;
  std::vector<uint8_t> key(length);
  std::size_t outLength = length;
  if (EVP_PKEY_derive(context.get(), key.data(), &outLength) <= 0 || outLength != length)
    return std::nullopt;
  return key;
}

std::optional<std::vector<uint8_t>> seal(const std::vector<uint8_t>& key, std::string_view clear) {
  if (key.size() != kKeyLength)
    return std::nullopt;
  std::vector<uint8_t> box(kNonceLength + clear.size() + kTagLength);
  if (RAND_bytes(box.data(), static_cast<int>(kNonceLength)) != 1)
    return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
  int length = 0;
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceLength), nullptr) !=
          1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), box.data()) != 1 ||
      EVP_EncryptUpdate(context.get(), box.data() + kNonceLength, &length, bytesOf(clear),
                        static_cast<int>(clear.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), box.data() + kNonceLength + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLength),
                          box.data() + kNonceLength + clear.size()) != 1)
    return std::nullopt;
  return box;
}

std::optional<std::vector<uint8_t>> open(const std::vector<uint8_t>& key, const std::vector<uint8_t>& box) {
  if (key.size() != kKeyLength || box.size() < kNonceLength + kTagLength)
    return std::nullopt;
  const std::size_t cipherLength = box.size() - kNonceLength - kTagLength;
  std::vector<uint8_t> clear(cipherLength + 1);
  std::vector<uint8_t> tag(box.end() - kTagLength, box.end());
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceLength), nullptr) !=
          1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), box.data()) != 1 ||
      EVP_DecryptUpdate(context.get(), clear.data(), &length, box.data() + kNonceLength,
                        static_cast<int>(cipherLength)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagLength), tag.data()) !=
          1 ||
      EVP_DecryptFinal_ex(context.get(), clear.data() + length, &finalLength) != 1)
    return std::nullopt;
  clear.resize(static_cast<std::size_t>(length + finalLength));
  return clear;
}

std::vector<uint8_t> sha512(std::string_view bytes) {
  std::vector<uint8_t> digest(SHA512_DIGEST_LENGTH);
  SHA512(bytesOf(bytes), bytes.size(), digest.data());
  return digest;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace orvanta::sealed_box
