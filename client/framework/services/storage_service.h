#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/framework/models/session_storage_key.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/storage_value.h"

namespace orvanta {

// The client's small persistent key/value store: application values that outlive a session, and session
// values filed under a session identifier (the empty text included). Every operation may be called from any
// thread. Getters and `removeAppStorageValue` wait for the store's queue, so they see every change made
// before them; setters and the other removals return at once. Never call a waiting operation from work
// running on the store's own queue.
class StorageService : public virtual Service {
 public:
  ~StorageService() override = default;

  // Application values: anything JSON can hold (the program keeps Bool, text and lists of text).
  virtual std::optional<nlohmann::json> appStorageJSON(const std::string& key) = 0;
  virtual void setAppStorageJSON(const std::string& key, nlohmann::json value) = 0;
  virtual void removeAppStorageValue(const std::string& key) = 0;

  // Session values, held as the JSON text of the value alone (a fragment such as true, 7, "a" or [...]).
  virtual std::optional<std::string> sessionValueJSONText(const std::string& sessionID,
                                                          const std::string& key) = 0;
  // Nothing as the text means the value could not be encoded: that is logged and nothing changes.
  virtual void setSessionValueJSONText(const std::string& sessionID,
                                       const std::string& key,
                                       std::optional<std::string> jsonText) = 0;
  virtual void removeSessionValue(const std::string& sessionID, const std::string& key) = 0;
  virtual void removeSession(const std::string& sessionID) = 0;

  // Typed forms. A getter gives nothing when the key is missing or holds a value of another type.
  template <typename T>
  std::optional<T> appStorageValue(const std::string& key) {
    auto json = appStorageJSON(key);
    if (!json)
      return std::nullopt;
    return StorageValueCoding<T>::fromJSON(*json);
  }

  // A value JSON cannot hold (a non-finite number, text that is not UTF-8) is not stored.
  template <typename T>
  void setAppStorageValue(const std::string& key, const T& value) {
    if (auto json = StorageValueCoding<T>::toJSON(value); json && storageJSONText(*json))
      setAppStorageJSON(key, std::move(*json));
  }

  template <typename T>
  std::optional<T> sessionValue(const std::string& sessionID, const std::string& key) {
    auto text = sessionValueJSONText(sessionID, key);
    if (!text)
      return std::nullopt;
    return decodeStorageValue<T>(*text);
  }
  template <typename T>
  std::optional<T> sessionValue(const std::string& sessionID, SessionStorageKey key) {
    return sessionValue<T>(sessionID, std::string(rawValue(key)));
  }

  template <typename T>
  void setSessionValue(const std::string& sessionID, const std::string& key, const T& value) {
    setSessionValueJSONText(sessionID, key, encodeStorageValue(value));
  }
  template <typename T>
  void setSessionValue(const std::string& sessionID, SessionStorageKey key, const T& value) {
    setSessionValue(sessionID, std::string(rawValue(key)), value);
  }

  void removeSessionValue(const std::string& sessionID, SessionStorageKey key) {
    removeSessionValue(sessionID, std::string(rawValue(key)));
  }
};

}  // namespace orvanta
