#include "platform/update/archive_signature.h"

#include <openssl/evp.h>

#include <memory>

#include "base/base64.h"

namespace platform::update {

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

}  // namespace

bool isValidPublicKey(std::string_view publicKeyBase64) {
  const auto key = orvanta::base64Decode(publicKeyBase64);
  return key && key->size() == kKeySize;
}

bool verifyArchiveSignature(std::string_view data,
                            std::string_view signatureBase64,
                            std::string_view publicKeyBase64) {
  const auto key = orvanta::base64Decode(publicKeyBase64);
  const auto signature = orvanta::base64Decode(signatureBase64);
  if (!key || key->size() != kKeySize || !signature || signature->size() != kSignatureSize)
    return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), EVP_PKEY_free);
  if (!publicKey)
    return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
    return false;
  return EVP_DigestVerify(context.get(), signature->data(), signature->size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace platform::update
