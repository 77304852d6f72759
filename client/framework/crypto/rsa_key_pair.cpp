#include "client/framework/crypto/rsa_key_pair.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace orvanta {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct RsaKeyPairPkeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

template <typename Encode>
std::vector<uint8_t> derOf(Encode encode) {
  unsigned char* bytes = nullptr;
  int length = encode(&bytes);
  if (length <= 0 || bytes == nullptr)
    return {};
  std::vector<uint8_t> der(bytes, bytes + length);
  OPENSSL_clear_free(bytes, static_cast<std::size_t>(length));
  return der;
}

}  // namespace

std::optional<RsaKeyPair> RsaKeyPair::generate(int bits) {
  std::unique_ptr<EVP_PKEY_CTX, RsaKeyPairPkeyContextFree> context(
      EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
  if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits) <= 0)
    return std::nullopt;
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_keygen(context.get(), &raw) <= 0)
    return std::nullopt;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(raw);
  RsaKeyPair pair;
  pair.privateKeyDer = derOf([&](unsigned char** out) { return i2d_PrivateKey(key.get(), out); });
  // For an RSA key this is the RSAPublicKey structure (PKCS #1), not the SubjectPublicKeyInfo around it.
  pair.publicKeyPkcs1Der = derOf([&](unsigned char** out) { return i2d_PublicKey(key.get(), out); });
  if (pair.privateKeyDer.empty() || pair.publicKeyPkcs1Der.empty())
    return std::nullopt;
  return pair;
}

int RsaKeyPair::publicKeyBits(const std::vector<uint8_t>& der) {
  const unsigned char* cursor = der.data();
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(der.size())));
  if (!key || cursor != der.data() + der.size())
    return 0;
  return EVP_PKEY_get_bits(key.get());
}

}  // namespace orvanta
