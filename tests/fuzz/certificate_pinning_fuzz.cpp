// A server's certificate chain (DER, leaf first) against the pinned key digests of the configuration: the
// check passes exactly when nothing is pinned, or the leaf is a certificate whose RSA key's digest is one of
// the pins; a refusal always names the host it was for. Input: a flag byte (pins at all; pin the leaf's own
// key; how many more certificates follow the leaf), a pin text, then the leaf's bytes; the certificates after
// the leaf are slices of the leaf's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/backend/ssl_pinning_validator.h"
#include "client/framework/crypto/certificate_info.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  const uint8_t flags = data[0];
  const std::size_t pinLength = std::min<std::size_t>(data[1] % 160, size - 2);
  std::string pins(reinterpret_cast<const char*>(data + 2), pinLength);
  const std::vector<uint8_t> leaf(data + 2 + pinLength, data + size);

  std::optional<std::string> leafDigest;
  if (auto info = orvanta::CertificateInfo::fromDer(leaf); info && info->rsaModulus)
    leafDigest = orvanta::sha256UpperHex(*info->rsaModulus);
  if ((flags & 2) && leafDigest)
    pins += "," + *leafDigest;
  std::vector<std::vector<uint8_t>> chain;
  if (!(flags & 16))
    chain.push_back(leaf);
  for (int i = 0; i < ((flags >> 2) & 3); ++i)
    chain.emplace_back(leaf.begin(), leaf.begin() + static_cast<std::ptrdiff_t>(leaf.size() / (i + 2)));

  const orvanta::SSLPinningValidator validator(flags & 1 ? std::optional<std::string>(pins) : std::nullopt);
  const auto mismatch = validator.check("host.example", chain);
  // The first certificate of the chain decides; a slice of the leaf's bytes may hold the whole leaf (trailing
  // bytes cut), and is then the same certificate.
  std::optional<std::string> frontDigest;
  if (!chain.empty())
    if (auto info = orvanta::CertificateInfo::fromDer(chain.front()); info && info->rsaModulus)
      frontDigest = orvanta::sha256UpperHex(*info->rsaModulus);
  bool pinned = false;
  for (const auto& valid : validator.validHashes())
    pinned = pinned || (frontDigest && valid == *frontDigest);
  const bool shouldPass = !(flags & 1) || pinned;
  orvanta::fuzz::check(mismatch.has_value() != shouldPass, "the pin decides, and only the pin");
  if (mismatch)
    orvanta::fuzz::check(mismatch->host == "host.example", "a refusal names its host");
  return 0;
}
