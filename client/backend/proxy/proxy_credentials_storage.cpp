#include "client/backend/proxy/proxy_credentials_storage.h"

#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/hex.h"
#include "client/logging/logging.h"
#include "platform/secrets/file_secret_store.h"
#include "platform/secrets/secret_store_libsecret.h"

namespace orvanta {
namespace {

constexpr std::string_view kProxyCredentialsStorageComponent = "ProxyCredentials";

}  // namespace

ProxyCredentialsStorage::ProxyCredentialsStorage(std::shared_ptr<platform::secrets::SecretStore> secrets)
    : secrets_(std::move(secrets)) {}

std::string ProxyCredentialsStorage::secretName(const std::string& host) {
  std::string name = "proxy-credential.";
  for (unsigned char c : host) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
      name += static_cast<char>(c);
    } else {
      name += '_';
      appendHexByte(name, c);
    }
  }
  return name;
}

void ProxyCredentialsStorage::store(const ProxySpace& space,
                                    const platform::net::ProxyCredentials& credentials) {
  {
    std::lock_guard lock(mutex_);
    memory_[space.host] = {space.port, credentials};
  }
  if (!secrets_)
    return;
  const nlohmann::json item = {
      {"port", space.port}, {"user", credentials.user}, {"password", credentials.password}};
  if (!secrets_->store(secretName(space.host), item.dump()))
    Logging::shared().logger().warning(kProxyCredentialsStorageComponent,
                                       "The proxy credential for " + space.host + " was not stored");
}

std::optional<ProxyCredentialsStorage::Stored> ProxyCredentialsStorage::load(const std::string& host) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = memory_.find(host); found != memory_.end())
      return found->second;
  }
  if (!secrets_)
    return std::nullopt;
  auto text = secrets_->load(secretName(host));
  if (!text)
    return std::nullopt;
  const auto item = nlohmann::json::parse(*text, nullptr, false);
  if (!item.is_object() || !item.contains("port") || !item["port"].is_number_unsigned() ||
      !item.contains("user") || !item["user"].is_string() || !item.contains("password") ||
      !item["password"].is_string()) {
    Logging::shared().logger().warning(kProxyCredentialsStorageComponent,
                                       "A stored proxy credential for " + host + " is unreadable");
    return std::nullopt;
  }
  const auto port = item["port"].get<uint64_t>();
  if (port > 65535)
    return std::nullopt;
  return Stored{static_cast<uint32_t>(port),
                {item["user"].get<std::string>(), item["password"].get<std::string>()}};
}

std::optional<platform::net::ProxyCredentials> ProxyCredentialsStorage::credentials(const ProxySpace& space) {
  auto stored = load(space.host);
  if (!stored || stored->port != space.port)
    return std::nullopt;
  return stored->credentials;
}

std::optional<platform::net::ProxyCredentials> ProxyCredentialsStorage::credentialsForHost(
    const std::string& host) {
  auto stored = load(host);
  if (!stored)
    return std::nullopt;
  return stored->credentials;
}

std::shared_ptr<platform::secrets::SecretStore> ProxyCredentialsStorage::defaultSecretStore(
    const std::filesystem::path& rootFolder) {
  if (::geteuid() == 0) {
    std::error_code ignored;
    std::filesystem::create_directories(rootFolder, ignored);
    return std::make_shared<platform::secrets::FileSecretStore>(rootFolder / "proxy-credentials");
  }
  if (auto keyring = platform::secrets::LibsecretSecretStore::connect("Orvanta proxy"))
    return std::shared_ptr<platform::secrets::SecretStore>(std::move(keyring));
  Logging::shared().logger().warning(kProxyCredentialsStorageComponent,
                                     "No keyring: proxy credentials are kept for this run only");
  return nullptr;
}

}  // namespace orvanta
