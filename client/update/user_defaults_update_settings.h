#pragma once

#include "platform/update/update_settings.h"

namespace orvanta {

class UserDefaults;

// The engine's persistent flags in the per-user settings store.
class UserDefaultsUpdateSettings final : public platform::update::UpdateSettings {
 public:
  explicit UserDefaultsUpdateSettings(UserDefaults& defaults) : defaults_(defaults) {}
  std::optional<bool> boolValue(std::string_view key) const override;
  void setBool(std::string_view key, bool value) override;

 private:
  UserDefaults& defaults_;
};

}  // namespace orvanta
