#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secrets/secret_store.h"

namespace platform::secrets {

// Secrets in the desktop's keyring (the Secret Service of the session bus: GNOME Keyring, KWallet), one item
// per name in the default collection, found by the attribute "name" and the schema "com.orvanta.Secret".
// Storing replaces the item of that name. Failures (no service, a locked collection that stays locked) are
// logged without the secret and answered as such. Safe from any thread: calls are serialised.
class LibsecretSecretStore final : public SecretStore {
 public:
  // `label` begins the label of each item shown in the keyring's own tools ("<label>: <name>").
  explicit LibsecretSecretStore(std::string label);

  // The keyring store when a Secret Service answers on the session bus, else null (logged). A service that is
  // not running is started by the bus; one that does not come up within `timeout` counts as missing (the bus
  // itself would wait up to two minutes). Blocks for up to `timeout`: keep it off the main thread.
  static std::unique_ptr<LibsecretSecretStore> connect(
      std::string label,
      std::chrono::milliseconds timeout = std::chrono::seconds(5));

  bool store(std::string_view name, std::string_view secret) override;
  std::optional<std::string> load(std::string_view name) override;
  bool remove(std::string_view name) override;

 private:
  const std::string label_;
  std::mutex mutex_;
};

}  // namespace platform::secrets
