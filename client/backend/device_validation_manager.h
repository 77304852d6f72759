#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/framework/models/support_config.h"
#include "platform/net/certificates/certificate_store.h"
#include "platform/net/certificates/x509_facts.h"

namespace orvanta {

// Proves that this machine is one of an organisation's devices: picks the certificates of the machine's
// certificate store that pass the session's validation filters (issuer names, extended key usage, private
// key, expiry) and the system's trust, and hands them out as PEM texts for the join handshake. Never fails:
// an empty list is a valid outcome. Synchronous; holds no state besides its options.
class DeviceValidationManager final {
 public:
  using Der = std::vector<uint8_t>;

  struct Dependencies {
    // Where the certificates come from; `defaultCertificateStore(machineFolder)` when null.
    std::shared_ptr<platform::net::CertificateStore> store;
    // Roots trusted besides the system's (the configuration's "ExtraTrustAnchorsPEM").
    std::vector<std::string> extraTrustAnchorsPem;
    // Seconds since 1970; the system clock when empty.
    std::function<double()> now;
    // The machine's certificate folder of the client configuration ("DeviceCertificatesFolder").
    std::optional<std::filesystem::path> machineFolder;
  };

  DeviceValidationManager(SupportConfig::Validation validationOptions, Dependencies dependencies);

  const SupportConfig::Validation& validationOptions() const { return validationOptions_; }

  // The accepted certificates as PEM texts, in the store's order, each once.
  std::vector<std::string> validate() const;

  // SHA-1 of the DER bytes in lower-case hex.
  static std::string fingerprint(const Der& der);
  // The issuer's common name, or "(unknown issuer)".
  static std::string issuerCommonName(const Der& der);
  // The not-after time in seconds since 1970, when it can be read.
  static std::optional<double> expiryDate(const Der& der);
  // The certificate's extended key usages as dotted OIDs; empty without the extension.
  static std::set<std::string> extendedKeyUsages(const Der& der);
  // The certificate as one PEM block: Base64 lines of 64 characters, no line feed after the end line.
  static std::string pem(const Der& der);

  // The system's trust (plus the extra anchors), with the store's other certificates as chain helpers. A
  // failure is printed to standard output, not logged.
  bool evaluateTrust(const Der& der, const std::vector<Der>& helpers) const;

  // The machine's certificate folders: `machineFolder` (/etc/orvanta/device-certificates when none) and the
  // user's $XDG_CONFIG_HOME/orvanta/device-certificates, with their keys in the "device-keys" folders beside
  // them.
  static std::shared_ptr<platform::net::CertificateStore> defaultCertificateStore(
      const std::optional<std::filesystem::path>& machineFolder = std::nullopt);

 private:
  SupportConfig::Validation validationOptions_;
  Dependencies dependencies_;
};

}  // namespace orvanta
