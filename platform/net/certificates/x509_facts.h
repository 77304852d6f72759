#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"

namespace platform::net {

// What device validation reads from one certificate (DER). Pure; any thread.
struct X509Facts {
  // SHA-1 of the DER bytes, 40 lower-case hex characters.
  std::string sha1Fingerprint;
  // The common name of the issuer (the value of its first CN attribute); nothing when it has none.
  std::optional<std::string> issuerCommonName;
  // The not-after time in seconds since 1970; nothing when it cannot be read.
  std::optional<double> notAfter;
  // The extended-key-usage extension: the DER content bytes of each OID in it, as the certificate holds them
  // (not checked here). Nothing when the certificate has no such extension or it does not parse.
  std::optional<std::vector<std::vector<uint8_t>>> extendedKeyUsageOids;

  // Nothing when the bytes are no X.509 certificate.
  static std::optional<X509Facts> fromDer(const std::vector<uint8_t>& der);
};

// Chain verification of `der` under the plain X.509 rules (signatures, validity dates, CA constraints; no
// purpose): anchored in the system's trust store or in one of `extraAnchorsPem` (PEM texts of root
// certificates), with `intermediates` (DER) as untrusted helpers to build the chain. Success when trusted;
// otherwise the error holds OpenSSL's reason.
orvanta::Expected<void> evaluateTrust(const std::vector<uint8_t>& der,
                                      const std::vector<std::string>& extraAnchorsPem,
                                      const std::vector<std::vector<uint8_t>>& intermediates = {});

}  // namespace platform::net
