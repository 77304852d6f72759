#pragma once

#include <filesystem>
#include <vector>

#include "platform/net/certificates/certificate_store.h"

namespace platform::net {

// Certificates as PEM files in folders: every regular file ending in ".pem", ".crt" or ".cer" of the
// certificate folders gives each of its CERTIFICATE blocks (files sorted by name within a folder, folders in
// the given order); every file ending in ".pem" or ".key" of the key folders gives its unencrypted private
// keys. A certificate has its private key when one of those keys matches its public key. Links, files over
// 1 MiB and key files that others may read are skipped (the last with a logged warning). A missing folder
// holds nothing; nothing at all is readable only when no folder is a readable directory.
class PemFolderCertificateStore final : public CertificateStore {
 public:
  PemFolderCertificateStore(std::vector<std::filesystem::path> certificateFolders,
                            std::vector<std::filesystem::path> keyFolders);

  std::optional<std::vector<StoredCertificate>> certificates() override;

 private:
  const std::vector<std::filesystem::path> certificateFolders_;
  const std::vector<std::filesystem::path> keyFolders_;
};

}  // namespace platform::net
