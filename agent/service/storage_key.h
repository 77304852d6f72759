#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tarsel {

// The names of the agent's configuration values. Every value is stored as text; switches are "true" or
// "false" and only exactly "true" counts as on. The order has no meaning outside the process.
enum class StorageKey {
  sessionCode,
  sessionPromptPolicy,
  sessionTimeout,
  sessionAutoDetectThreshold,
  groupKey,
  label,
  tags,
  logs,
  authMode,
  password,
  hideUI,
  uuid,
  enableLog,
  uploadLog,
};

inline constexpr std::array<StorageKey, 14> kAllStorageKeys = {
    StorageKey::sessionCode,    StorageKey::sessionPromptPolicy,
    StorageKey::sessionTimeout, StorageKey::sessionAutoDetectThreshold,
    StorageKey::groupKey,       StorageKey::label,
    StorageKey::tags,           StorageKey::logs,
    StorageKey::authMode,       StorageKey::password,
    StorageKey::hideUI,         StorageKey::uuid,
    StorageKey::enableLog,      StorageKey::uploadLog,
};

// The stored name of a key in "Config.plist".
std::string_view storageKeyName(StorageKey key);
std::optional<StorageKey> storageKeyNamed(std::string_view name);

// Values whose text never reaches a log line.
bool isSecretStorageKey(StorageKey key);

}  // namespace tarsel
