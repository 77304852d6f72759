#pragma once

#include <filesystem>

#include "client/framework/storage/user_defaults.h"
#include "recorder/service/session_id_store.h"

namespace kestrix {

// The last session id in the recorder's own settings file:
// $XDG_CONFIG_HOME (or ~/.config) /com.kelvane.Kestrix/defaults.json.
class UserDefaultsSessionIdStore final : public SessionIdStore {
 public:
  UserDefaultsSessionIdStore();
  std::optional<std::string> previous() override { return defaults_.string(kSessionId); }
  void store(const std::string& sessionId) override { defaults_.set(kSessionId, sessionId); }

 private:
  orvanta::UserDefaults defaults_;
};

}  // namespace kestrix
