#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// Pins the back end's TLS servers: the SHA-256 of the server certificate's RSA modulus must be one of the
// allowed digests (64 upper-case hex characters each, comma-separated in the client configuration). It runs
// after the system has accepted the chain for the host, so it only ever narrows the system's trust.
//
// Without a configured list nothing is pinned (logged once). Immutable after construction; any thread.
class SSLPinningValidator final {
 public:
  // What the user is warned about when the pin does not match.
  struct Mismatch {
    std::string issuer;  // the leaf's issuer text, or the "UnknownCertIssuer" text when unreadable
    std::string host;
    std::string fingerprint;  // SHA-256 of the leaf certificate, upper-case hex
  };

  explicit SSLPinningValidator(std::optional<std::string> allowedDigests);

  // Nothing when the chain passes; the mismatch otherwise. The chain starts with the leaf (DER).
  std::optional<Mismatch> check(const std::string& host,
                                const std::vector<std::vector<uint8_t>>& chain) const;

  bool pins() const { return allowedDigests_.has_value(); }
  const std::vector<std::string>& validHashes() const { return validHashes_; }

 private:
  std::optional<std::string> allowedDigests_;
  std::vector<std::string> validHashes_;
};

}  // namespace orvanta
