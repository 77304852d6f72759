#include "client/update/user_defaults_update_settings.h"

#include "client/framework/storage/user_defaults.h"

namespace orvanta {

std::optional<bool> UserDefaultsUpdateSettings::boolValue(std::string_view key) const {
  const auto value = defaults_.value(key);
  if (!value || !value->is_boolean())
    return std::nullopt;
  return value->get<bool>();
}

void UserDefaultsUpdateSettings::setBool(std::string_view key, bool value) {
  defaults_.set(key, value);
}

}  // namespace orvanta
