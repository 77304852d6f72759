#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::secrets {

// Keeps secrets (private keys, tokens) outside the configuration files, by name. Storing under a name replaces
// what was there. Implementations are safe from any thread. Values never reach a log.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // False when the secret could not be kept.
  virtual bool store(std::string_view name, std::string_view secret) = 0;
  virtual std::optional<std::string> load(std::string_view name) = 0;
  // True also when there was nothing under the name.
  virtual bool remove(std::string_view name) = 0;
};

}  // namespace platform::secrets
