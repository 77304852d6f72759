#include "agent/service/password_manager.h"

#include <fcntl.h>
#include <systemd/sd-id128.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/base64.h"
#include "base/file_io.h"
#include "client/framework/crypto/rsa_key_pair.h"
#include "client/framework/crypto/sealed_box.h"

namespace tarsel {

namespace {

std::string base64Sha512(std::string_view text) {
  return orvanta::base64Encode(orvanta::sealed_box::sha512(text));
}

std::string passwordManagerTrimmed(std::string text) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::string PasswordManager::privateKeySecretName(std::string_view bundleIdentifier) {
  return std::string(bundleIdentifier) + ".bg.service";
}

PasswordManager::PasswordManager(std::string deviceSignature,
                                 std::shared_ptr<platform::secrets::SecretStore> secretStore,
                                 std::string bundleIdentifier,
                                 StandardOutput standardOutput)
    : deviceSignature_(std::move(deviceSignature)),
      secretStore_(std::move(secretStore)),
      bundleIdentifier_(std::move(bundleIdentifier)),
      standardOutput_(std::move(standardOutput)) {}

void PasswordManager::print(std::string_view line) const {
  if (standardOutput_) {
    standardOutput_(line);
    return;
  }
  std::fputs((std::string(line) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::optional<std::string> PasswordManager::generateKeyPair() {
  auto pair = orvanta::RsaKeyPair::generate(2048);
  if (!pair) {
    print("Private and Public Keys generation error : the RSA key pair could not be made");
    return std::nullopt;
  }
  std::lock_guard lock(keyMutex_);
  if (!secretStore_ || !secretStore_->store(privateKeySecretName(bundleIdentifier_),
                                            orvanta::base64Encode(pair->privateKeyDer))) {
    print("Private and Public Keys generation error : the private key could not be kept");
    return std::nullopt;
  }
  privateKey_ = std::move(pair->privateKeyDer);
  return orvanta::base64Encode(pair->publicKeyPkcs1Der);
}

bool PasswordManager::hasPrivateKey() const {
  std::lock_guard lock(keyMutex_);
  return !privateKey_.empty();
}

std::string PasswordManager::token(std::string_view password, double time) const {
  const double hours = std::round(time / 3600.0);
  const long long wholeHours = std::isfinite(hours) ? static_cast<long long>(hours) : 0;
  return base64Sha512(base64Sha512(password) + std::to_string(wholeHours) + deviceSignature_);
}

bool PasswordManager::verify(std::string_view storedPassword,
                             std::string_view receivedToken,
                             double time) const {
  bool matched = false;
  // All three are computed and compared, so the time taken does not tell which hour matched.
  for (double at : {time, time + 3600.0, time - 3600.0})
    matched = orvanta::sealed_box::constantTimeEqual(token(storedPassword, at), receivedToken) || matched;
  return matched;
}

std::string PasswordManager::deviceSignatureOf(const std::optional<std::string>& hardwareSerial,
                                               const std::optional<std::string>& appSpecificMachineId) {
  if (hardwareSerial && !hardwareSerial->empty())
    return *hardwareSerial;
  return appSpecificMachineId.value_or("");
}

std::optional<std::string> PasswordManager::appSpecificMachineId() {
  // The agent's application id: fixed for good, since every signature derived from it depends on it.
  constexpr sd_id128_t kApplication =
      SD_ID128_MAKE(5c, 1a, 3a, 01, 30, c9, 47, ce, 8b, 7b, 1d, 15, e2, 82, 4b, 97);
  sd_id128_t id;
  if (sd_id128_get_machine_app_specific(kApplication, &id) < 0)
    return std::nullopt;
  char text[SD_ID128_STRING_MAX];
  return std::string(sd_id128_to_string(id, text));
}

std::optional<std::string> PasswordManager::readHardwareSerial(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  const int error = orvanta::file_io::readToEnd(fd, text, 4096);
  ::close(fd);
  if (error != 0)
    return std::nullopt;
  text = passwordManagerTrimmed(std::move(text));
  // Placeholders board makers leave in: shared by many machines, so no signature of one.
  static constexpr std::string_view kPlaceholders[] = {"",
                                                       "0",
                                                       "none",
                                                       "default string",
                                                       "to be filled by o.e.m.",
                                                       "system serial number",
                                                       "not specified",
                                                       "not applicable",
                                                       "0123456789",
                                                       "chassis serial number"};
  const std::string lower = lowered(text);
  for (std::string_view placeholder : kPlaceholders) {
    if (lower == placeholder)
      return std::nullopt;
  }
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return c == '0' || c == 'x' || c == 'X' || c == ' '; }))
    return std::nullopt;
  return text;
}

}  // namespace tarsel
