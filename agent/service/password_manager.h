#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secrets/secret_store.h"

namespace tarsel {

// What ties the agent to this machine: the RSA key pair whose public half the server asks for, and the device
// signature mixed into the one-time tokens of the client password.
//
// Token of a password at a time (seconds since 1970): Base64(SHA-512(Base64(SHA-512(password)) + hours +
// deviceSignature)), hours being time / 3600 rounded half away from zero, in decimal. A received token is
// accepted when it equals the token at time, time + 3600 or time - 3600 (compared in constant time).
//
// `token` and `verify` may run on any thread; `generateKeyPair` runs one call at a time (the socket's handler
// queue) and is guarded anyway.
class PasswordManager final {
 public:
  using StandardOutput = std::function<void(std::string_view)>;

  // The name under which the newest private key is kept in the secret store.
  static std::string privateKeySecretName(std::string_view bundleIdentifier);

  PasswordManager(std::string deviceSignature,
                  std::shared_ptr<platform::secrets::SecretStore> secretStore,
                  std::string bundleIdentifier,
                  StandardOutput standardOutput = {});

  PasswordManager(const PasswordManager&) = delete;
  PasswordManager& operator=(const PasswordManager&) = delete;

  // A new RSA-2048 pair: the private half replaces the last one in memory and in the secret store; the answer
  // is the Base64 of the public half's PKCS #1 DER. None, with "Private and Public Keys generation error :"
  // and the reason on standard output, when the pair cannot be made or kept.
  std::optional<std::string> generateKeyPair();

  bool verify(std::string_view storedPassword, std::string_view receivedToken, double time) const;
  std::string token(std::string_view password, double time) const;

  const std::string& deviceSignature() const { return deviceSignature_; }
  bool hasPrivateKey() const;

  // The signature from what this machine offers: its hardware serial number when it reads as a real one, else
  // the machine's application-specific id; empty when neither is there.
  static std::string deviceSignatureOf(const std::optional<std::string>& hardwareSerial,
                                       const std::optional<std::string>& appSpecificMachineId);
  // This machine's id (/etc/machine-id, readable by every user) keyed with the agent's own application id, as
  // 32 hex digits: the same on every run on this machine, and unlike the raw machine id of no use to another
  // program. None when the machine has no id.
  static std::optional<std::string> appSpecificMachineId();
  // The board's serial number (/sys/class/dmi/id/product_serial, readable by root), trimmed; none when
  // unreadable or a placeholder that many machines share.
  static std::optional<std::string> readHardwareSerial(
      const std::filesystem::path& path = "/sys/class/dmi/id/product_serial");

 private:
  void print(std::string_view line) const;

  const std::string deviceSignature_;
  std::shared_ptr<platform::secrets::SecretStore> secretStore_;
  const std::string bundleIdentifier_;
  StandardOutput standardOutput_;
  mutable std::mutex keyMutex_;
  std::vector<uint8_t> privateKey_;
};

}  // namespace tarsel
