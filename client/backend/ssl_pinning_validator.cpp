#include "client/backend/ssl_pinning_validator.h"

#include "client/framework/crypto/certificate_info.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kSslPinningValidatorComponent = "SSLPinning";

bool isDigestText(const std::string& text) {
  if (text.size() != 64)
    return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

}  // namespace

SSLPinningValidator::SSLPinningValidator(std::optional<std::string> allowedDigests)
    : allowedDigests_(std::move(allowedDigests)) {
  auto& logger = Logging::shared().logger();
  if (!allowedDigests_) {
    logger.warning(
        kSslPinningValidatorComponent,
        "No pinned server key digests are configured: servers are checked by the system's trust only");
    return;
  }
  size_t start = 0;
  while (true) {
    const size_t comma = allowedDigests_->find(',', start);
    validHashes_.push_back(
        allowedDigests_->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  for (const auto& digest : validHashes_)
    if (!isDigestText(digest))
      logger.error(
          kSslPinningValidatorComponent,
          "A pinned digest is not 64 upper-case hex characters and never matches: \"" + digest + "\"");
}

std::optional<SSLPinningValidator::Mismatch> SSLPinningValidator::check(
    const std::string& host,
    const std::vector<std::vector<uint8_t>>& chain) const {
  if (!allowedDigests_)
    return std::nullopt;
  auto& logger = Logging::shared().logger();
  if (chain.empty()) {
    logger.error(kSslPinningValidatorComponent, "Error copiyng certificate chain");
    return Mismatch{localized("UnknownCertIssuer"), host, {}};
  }
  auto leaf = CertificateInfo::fromDer(chain.front());
  if (!leaf) {
    logger.error(kSslPinningValidatorComponent, "Error copiyng certificate chain");
    return Mismatch{localized("UnknownCertIssuer"), host, sha256UpperHex(chain.front())};
  }
  Mismatch mismatch{leaf->issuerText, host, leaf->sha256Fingerprint};
  if (!leaf->rsaModulus) {
    logger.error(kSslPinningValidatorComponent,
                 "Failed to get modulus data from public key: " + leaf->subjectText);
    return mismatch;
  }
  const std::string digest = sha256UpperHex(*leaf->rsaModulus);
  for (const auto& valid : validHashes_)
    if (digest == valid)
      return std::nullopt;
  logger.error(
      kSslPinningValidatorComponent,
      "SHA256 public key for " +
          (leaf->subjectText.empty() ? std::string("Unknown certificate summary") : leaf->subjectText) +
          " is invalid");
  return mismatch;
}

}  // namespace orvanta
