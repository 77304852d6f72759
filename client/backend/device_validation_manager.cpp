#include "client/backend/device_validation_manager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/base64.h"
#include "client/backend/extended_key_usage.h"
#include "client/logging/logging.h"
#include "platform/net/certificates/pem_folder_certificate_store.h"

namespace orvanta {
namespace {

constexpr std::string_view kDeviceValidationManagerComponent = "DeviceValidation";
constexpr std::string_view kUnknownIssuer = "(unknown issuer)";

ApplicationLogger& deviceValidationManagerLogger() {
  return Logging::shared().logger();
}

std::string trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> allowedIssuers(const SupportConfig::Validation& options) {
  std::vector<std::string> issuers;
  for (const std::string& field : {options.commonNameFilter.value_or(std::string()),
                                   options.issuingCertificate2, options.issuingCertificate3}) {
    if (auto issuer = trimmed(field); !issuer.empty())
      issuers.push_back(std::move(issuer));
  }
  return issuers;
}

double systemNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

DeviceValidationManager::DeviceValidationManager(SupportConfig::Validation validationOptions,
                                                 Dependencies dependencies)
    : validationOptions_(std::move(validationOptions)), dependencies_(std::move(dependencies)) {
  if (!dependencies_.store)
    dependencies_.store = defaultCertificateStore(dependencies_.machineFolder);
  if (!dependencies_.now)
    dependencies_.now = systemNow;
}

std::string DeviceValidationManager::fingerprint(const Der& der) {
  auto facts = platform::net::X509Facts::fromDer(der);
  return facts ? facts->sha1Fingerprint : std::string();
}

std::string DeviceValidationManager::issuerCommonName(const Der& der) {
  auto facts = platform::net::X509Facts::fromDer(der);
  if (facts && facts->issuerCommonName)
    return *facts->issuerCommonName;
  return std::string(kUnknownIssuer);
}

std::optional<double> DeviceValidationManager::expiryDate(const Der& der) {
  auto facts = platform::net::X509Facts::fromDer(der);
  return facts ? facts->notAfter : std::nullopt;
}

std::set<std::string> DeviceValidationManager::extendedKeyUsages(const Der& der) {
  std::set<std::string> usages;
  auto facts = platform::net::X509Facts::fromDer(der);
  if (!facts || !facts->extendedKeyUsageOids)
    return usages;
  for (const auto& content : *facts->extendedKeyUsageOids) {
    if (auto oid = oidFromDerContent(content))
      usages.insert(std::move(*oid));
  }
  return usages;
}

std::string DeviceValidationManager::pem(const Der& der) {
  const std::string base64 = base64Encode(der);
  std::string text = "-----BEGIN CERTIFICATE-----\n";
  for (size_t at = 0; at < base64.size(); at += 64) {
    text += base64.substr(at, 64);
    text += '\n';
  }
  text += "-----END CERTIFICATE-----";
  return text;
}

bool DeviceValidationManager::evaluateTrust(const Der& der, const std::vector<Der>& helpers) const {
  const auto result = platform::net::evaluateTrust(der, dependencies_.extraTrustAnchorsPem, helpers);
  if (!result) {
    const auto& reason = result.error().message;
    const std::string line = "   🔒 Trust failed: " + (reason.empty() ? "unknown reason" : reason) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
  return result.has_value();
}

std::vector<std::string> DeviceValidationManager::validate() const {
  std::vector<std::string> accepted;
  if (!validationOptions_.enabled)
    return accepted;
  auto stored = dependencies_.store->certificates();
  if (!stored)
    return accepted;

  const std::vector<std::string> issuers = allowedIssuers(validationOptions_);
  const std::optional<std::string> requiredEku = requiredExtendedKeyUsage(validationOptions_.ekuFilter);
  std::vector<Der> everyCertificate;
  for (const auto& certificate : *stored)
    everyCertificate.push_back(certificate.der);

  std::set<std::string> seen;
  for (const auto& certificate : *stored) {
    const Der& der = certificate.der;
    auto facts = platform::net::X509Facts::fromDer(der);
    if (!facts)
      continue;
    if (!seen.insert(facts->sha1Fingerprint).second)
      continue;

    if (!issuers.empty()) {
      const std::string issuer = facts->issuerCommonName.value_or(std::string(kUnknownIssuer));
      if (issuer == kUnknownIssuer) {
        deviceValidationManagerLogger().error(kDeviceValidationManagerComponent,
                                              "Skipped: could not read issuer CN");
        continue;
      }
      const std::string issuerLower = lowered(issuer);
      const bool allowed = std::any_of(issuers.begin(), issuers.end(), [&](const std::string& name) {
        return issuerLower.find(lowered(name)) != std::string::npos;
      });
      if (!allowed)
        continue;
    }
    if (requiredEku) {
      const auto usages = extendedKeyUsages(der);
      if (usages.empty() || usages.count(*requiredEku) == 0)
        continue;
    }
    if (validationOptions_.privateKeyFilter && !certificate.hasPrivateKey) {
      deviceValidationManagerLogger().info(kDeviceValidationManagerComponent,
                                           "Skipped: privateKeyFilter=true and cert has no private key");
      continue;
    }
    if (validationOptions_.rejectExpiredDate && facts->notAfter && *facts->notAfter <= dependencies_.now())
      continue;
    if (!evaluateTrust(der, everyCertificate))
      continue;
    accepted.push_back(pem(der));
    deviceValidationManagerLogger().info(kDeviceValidationManagerComponent, "Found accepted cert");
  }
  deviceValidationManagerLogger().info(kDeviceValidationManagerComponent,
                                       std::to_string(accepted.size()) + " certs matched filters");
  return accepted;
}

std::shared_ptr<platform::net::CertificateStore> DeviceValidationManager::defaultCertificateStore(
    const std::optional<std::filesystem::path>& machineFolder) {
  const std::filesystem::path machine = machineFolder.value_or("/etc/orvanta/device-certificates");
  std::vector<std::filesystem::path> certificates = {machine};
  std::vector<std::filesystem::path> keys = {machine.parent_path() / "device-keys"};
  std::filesystem::path userConfig;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
    userConfig = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    userConfig = std::filesystem::path(home) / ".config";
  if (!userConfig.empty()) {
    certificates.push_back(userConfig / "orvanta" / "device-certificates");
    keys.push_back(userConfig / "orvanta" / "device-keys");
  }
  return std::make_shared<platform::net::PemFolderCertificateStore>(std::move(certificates), std::move(keys));
}

}  // namespace orvanta
