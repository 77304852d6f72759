#include "platform/secrets/deferred_secret_store.h"

#include <utility>

namespace platform::secrets {

DeferredSecretStore::DeferredSecretStore(Connect connect, Resolved resolved) {
  thread_ = std::thread([this, connect = std::move(connect), resolved = std::move(resolved)] {
    auto store = connect ? connect() : nullptr;
    const bool available = store != nullptr;
    {
      std::lock_guard lock(mutex_);
      store_ = std::move(store);
      done_ = true;
    }
    reached_.notify_all();
    if (resolved)
      resolved(available);
  });
}

DeferredSecretStore::~DeferredSecretStore() {
  if (thread_.joinable())
    thread_.join();
}

std::optional<bool> DeferredSecretStore::available() const {
  std::lock_guard lock(mutex_);
  if (!done_)
    return std::nullopt;
  return store_ != nullptr;
}

std::shared_ptr<SecretStore> DeferredSecretStore::wait() const {
  std::unique_lock lock(mutex_);
  reached_.wait(lock, [this] { return done_; });
  return store_;
}

bool DeferredSecretStore::store(std::string_view name, std::string_view secret) {
  auto reached = wait();
  return reached && reached->store(name, secret);
}

std::optional<std::string> DeferredSecretStore::load(std::string_view name) {
  auto reached = wait();
  return reached ? reached->load(name) : std::nullopt;
}

bool DeferredSecretStore::remove(std::string_view name) {
  auto reached = wait();
  return reached && reached->remove(name);
}

}  // namespace platform::secrets
