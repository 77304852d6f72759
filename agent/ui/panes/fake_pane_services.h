#pragma once

#include <map>
#include <utility>
#include <vector>

#include "agent/ui/panes/pane_services.h"

namespace tarsel {

// The panes' services for tests: a configuration in memory, every write and every posted event recorded.
// "Encrypted" values are kept apart from plain ones so a test sees which way a value was stored.
class FakePaneServices final : public PaneServices {
 public:
  std::map<StorageKey, std::string> plain;
  std::map<StorageKey, std::string> encrypted;
  std::vector<std::pair<StorageKey, std::string>> writes;
  std::vector<std::pair<StorageKey, std::string>> encryptedWrites;
  std::vector<TarselClientUserEvent> posted;
  std::vector<std::string> toasts;

  std::optional<std::string> get(StorageKey key) const override {
    auto found = plain.find(key);
    if (found == plain.end() || found->second.empty())
      return std::nullopt;
    return found->second;
  }
  void set(std::string value, StorageKey key) override {
    writes.emplace_back(key, value);
    plain[key] = std::move(value);
  }
  std::optional<std::string> getDecrypted(StorageKey key) override {
    auto found = encrypted.find(key);
    if (found == encrypted.end() || found->second.empty())
      return std::nullopt;
    return found->second;
  }
  void setEncrypted(std::string_view clear, StorageKey key) override {
    encryptedWrites.emplace_back(key, std::string(clear));
    encrypted[key] = std::string(clear);
  }
  void post(TarselClientUserEvent event) override { posted.push_back(std::move(event)); }
  void showToast(std::string message) override { toasts.push_back(std::move(message)); }

  static TarselClientUserEvent validate(std::string key) {
    return TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{std::move(key)}};
  }
  static TarselClientUserEvent syncFields() {
    return TarselClientUserEvent{TarselClientUserEvent::SyncFields{}};
  }
  static TarselClientUserEvent setHideUI(bool on) {
    return TarselClientUserEvent{TarselClientUserEvent::SetHideUI{on}};
  }
};

}  // namespace tarsel
