#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/http_types.h"
#include "platform/secrets/secret_store.h"

namespace orvanta {

// The proxy a credential belongs to.
struct ProxySpace {
  std::string host;
  uint32_t port = 0;
  bool operator==(const ProxySpace&) const = default;
};

// Proxy credentials that worked: kept in memory for the process and in the secret store for later runs, one
// per proxy host (the last one stored wins). A credential answers only its own proxy (host and port). Safe
// from any thread; passwords never reach a log.
class ProxyCredentialsStorage final {
 public:
  // `secrets` null: memory only.
  explicit ProxyCredentialsStorage(std::shared_ptr<platform::secrets::SecretStore> secrets);

  void store(const ProxySpace& space, const platform::net::ProxyCredentials& credentials);
  // Where credentials outlive the process; null: memory only.
  const std::shared_ptr<platform::secrets::SecretStore>& secretStore() const { return secrets_; }
  std::optional<platform::net::ProxyCredentials> credentials(const ProxySpace& space);
  // The stored account of a proxy host, whatever its port.
  std::optional<platform::net::ProxyCredentials> credentialsForHost(const std::string& host);

  // The store of this process: for root a private file store (0700 folder, 0600 files) in
  // `rootFolder`/proxy-credentials, else the desktop keyring, else none (logged).
  static constexpr const char* kRootFolder = "/var/lib/orvanta";
  static std::shared_ptr<platform::secrets::SecretStore> defaultSecretStore(
      const std::filesystem::path& rootFolder = kRootFolder);
  // The name of a host's item: "proxy-credential." and the host with anything but letters, digits, '.' and
  // '-' written as "_" and two hex digits.
  static std::string secretName(const std::string& host);

 private:
  struct Stored {
    uint32_t port = 0;
    platform::net::ProxyCredentials credentials;
  };
  std::optional<Stored> load(const std::string& host);

  const std::shared_ptr<platform::secrets::SecretStore> secrets_;
  std::mutex mutex_;
  std::map<std::string, Stored> memory_;  // by host
};

}  // namespace orvanta
