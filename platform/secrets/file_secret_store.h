#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secrets/secret_store.h"

namespace platform::secrets {

// Secrets as files of a private folder: the folder 0700, each secret a 0600 file named after it, both owned by
// the effective user; a new file is renamed over the old one. Links, files of another user and files others
// may read are not used. Names are one plain component of letters, digits, '.', '-' and '_' (no leading dot).
// A stopgap where no system keyring is reachable (a root service, a headless session).
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path folder);

  bool store(std::string_view name, std::string_view secret) override;
  std::optional<std::string> load(std::string_view name) override;
  bool remove(std::string_view name) override;

  static bool isValidName(std::string_view name);

 private:
  std::optional<std::filesystem::path> folderLocked();

  const std::filesystem::path folder_;
  std::mutex mutex_;
};

}  // namespace platform::secrets
