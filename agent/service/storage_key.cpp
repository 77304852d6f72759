#include "agent/service/storage_key.h"

namespace tarsel {

std::string_view storageKeyName(StorageKey key) {
  switch (key) {
    case StorageKey::sessionCode:
      return "sessionCode";
    case StorageKey::sessionPromptPolicy:
      return "sessionPromptPolicy";
    case StorageKey::sessionTimeout:
      return "sessionTimeout";
    case StorageKey::sessionAutoDetectThreshold:
      return "sessionAutoDetectThreshold";
    case StorageKey::groupKey:
      return "groupKey";
    case StorageKey::label:
      return "label";
    case StorageKey::tags:
      return "tags";
    case StorageKey::logs:
      return "logs";
    case StorageKey::authMode:
      return "authMode";
    case StorageKey::password:
      return "password";
    case StorageKey::hideUI:
      return "hideUI";
    case StorageKey::uuid:
      return "uuid";
    case StorageKey::enableLog:
      return "enableLog";
    case StorageKey::uploadLog:
      return "uploadLog";
  }
  return {};
}

std::optional<StorageKey> storageKeyNamed(std::string_view name) {
  for (StorageKey key : kAllStorageKeys) {
    if (storageKeyName(key) == name)
      return key;
  }
  return std::nullopt;
}

bool isSecretStorageKey(StorageKey key) {
  return key == StorageKey::password || key == StorageKey::groupKey;
}

}  // namespace tarsel
