#include "client/framework/models/branding_theme.h"

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/bounded_json.h"

namespace orvanta {

std::optional<std::string> BrandingTheme::toJson() const {
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  if (appName)
    document["appName"] = *appName;
  if (brandColorHex)
    document["brandColorHex"] = *brandColorHex;
  if (accentColorHex)
    document["accentColorHex"] = *accentColorHex;
  if (logo)
    document["logo"] = base64Encode(*logo);
  try {
    return document.dump();
  } catch (const nlohmann::json::exception&) {
    // Texts that are not UTF-8 cannot be written as JSON strings.
    return std::nullopt;
  }
}

std::optional<BrandingTheme> BrandingTheme::fromJson(std::string_view text) {
  const auto document = parseBoundedJSON(text);
  if (!document.is_object())
    return std::nullopt;

  // False when the member is there with a type other than string or null.
  auto readText = [&](const char* key, std::optional<std::string>& field) {
    auto member = document.find(key);
    if (member == document.end() || member->is_null())
      return true;
    if (!member->is_string())
      return false;
    field = member->get<std::string>();
    return true;
  };

  BrandingTheme theme;
  if (!readText("appName", theme.appName) || !readText("brandColorHex", theme.brandColorHex) ||
      !readText("accentColorHex", theme.accentColorHex)) {
    return std::nullopt;
  }
  std::optional<std::string> logoText;
  if (!readText("logo", logoText))
    return std::nullopt;
  if (logoText) {
    auto bytes = base64Decode(*logoText);
    if (!bytes)
      return std::nullopt;
    theme.logo = std::move(*bytes);
  }
  return theme;
}

}  // namespace orvanta
