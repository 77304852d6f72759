#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/secrets/secret_store.h"

namespace platform::secrets {

// A secret store that is reached in the background, so that a program comes up at once while the desktop's
// keyring takes its time to answer, or never answers. Calls made before it is reached wait for the outcome
// (on the caller's thread, so never call from a thread that must stay responsive); once it is known to be
// missing, every call fails at once.
class DeferredSecretStore final : public SecretStore {
 public:
  // Makes the real store, or none when there is no keyring. Runs once, on a thread of this object.
  using Connect = std::function<std::shared_ptr<SecretStore>()>;
  // Told once, on that thread, whether a store was reached.
  using Resolved = std::function<void(bool available)>;

  explicit DeferredSecretStore(Connect connect, Resolved resolved = {});
  // Waits for the connecting thread.
  ~DeferredSecretStore() override;

  DeferredSecretStore(const DeferredSecretStore&) = delete;
  DeferredSecretStore& operator=(const DeferredSecretStore&) = delete;

  // None while the store is still being reached.
  std::optional<bool> available() const;
  // The real store once reached; null when there is none. Waits.
  std::shared_ptr<SecretStore> wait() const;

  bool store(std::string_view name, std::string_view secret) override;
  std::optional<std::string> load(std::string_view name) override;
  bool remove(std::string_view name) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable reached_;
  bool done_ = false;
  std::shared_ptr<SecretStore> store_;
  std::thread thread_;
};

}  // namespace platform::secrets
