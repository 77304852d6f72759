#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orvanta {

// A new RSA key pair: the private half as PKCS #8 DER, the public half as PKCS #1 RSAPublicKey DER. The private
// bytes are a secret: they go to a secret store, never to a log.
struct RsaKeyPair {
  std::vector<uint8_t> privateKeyDer;
  std::vector<uint8_t> publicKeyPkcs1Der;

  // None when the library fails to make or encode the pair.
  static std::optional<RsaKeyPair> generate(int bits = 2048);
  // Whether `der` parses as a PKCS #1 RSAPublicKey; its modulus size in bits, or 0.
  static int publicKeyBits(const std::vector<uint8_t>& der);
};

}  // namespace orvanta
