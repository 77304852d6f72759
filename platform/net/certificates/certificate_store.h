#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

// A certificate the machine holds, and whether the matching private key is held too.
struct StoredCertificate {
  std::vector<uint8_t> der;
  bool hasPrivateKey = false;
};

// Where the machine keeps its certificates. Implementations are safe from any thread.
class CertificateStore {
 public:
  virtual ~CertificateStore() = default;
  // Every certificate, in a stable order (duplicates possible); nothing when the store cannot be read.
  virtual std::optional<std::vector<StoredCertificate>> certificates() = 0;
};

}  // namespace platform::net
