#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// What the client reads from a server's certificate (DER) to pin it and to name it in a warning. Pure; any
// thread.
struct CertificateInfo {
  // The RSA public key's modulus as unsigned big-endian bytes with no leading zero octet; nothing for a key
  // that is not RSA.
  std::optional<std::vector<uint8_t>> rsaModulus;
  // The issuer's attribute values in certificate order, joined with ", " (empty when the issuer has none).
  std::string issuerText;
  // The subject's attribute values the same way, for log lines.
  std::string subjectText;
  // SHA-256 of the whole certificate: 64 upper-case hex characters.
  std::string sha256Fingerprint;

  // Nothing when the bytes are no X.509 certificate.
  static std::optional<CertificateInfo> fromDer(const std::vector<uint8_t>& der);
};

// SHA-256 of `bytes` as 64 upper-case hex characters.
std::string sha256UpperHex(const std::vector<uint8_t>& bytes);

}  // namespace orvanta
