#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secrets/secret_store.h"

namespace platform::secrets {

// In memory, for unit tests; `failStores` makes every store fail.
class FakeSecretStore final : public SecretStore {
 public:
  bool store(std::string_view name, std::string_view secret) override {
    std::lock_guard lock(mutex_);
    ++storeCount_;
    if (failStores_)
      return false;
    secrets_[std::string(name)] = std::string(secret);
    return true;
  }
  std::optional<std::string> load(std::string_view name) override {
    std::lock_guard lock(mutex_);
    auto found = secrets_.find(std::string(name));
    if (found == secrets_.end())
      return std::nullopt;
    return found->second;
  }
  bool remove(std::string_view name) override {
    std::lock_guard lock(mutex_);
    secrets_.erase(std::string(name));
    return true;
  }

  void setFailStores(bool fail) {
    std::lock_guard lock(mutex_);
    failStores_ = fail;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return secrets_.size();
  }
  int storeCount() const {
    std::lock_guard lock(mutex_);
    return storeCount_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> secrets_;
  bool failStores_ = false;
  int storeCount_ = 0;
};

}  // namespace platform::secrets
