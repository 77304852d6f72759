#include "client/ui/foundation/theme_state.h"

namespace orvanta {

ThemeState::ThemeState()
    : defaultColors_(std::make_shared<const OVColors>(false)),
      highContrastColors_(std::make_shared<const OVColors>(true)),
      colors_(defaultColors_),
      appName_(std::string(kDefaultAppName)) {}

void ThemeState::setHighContrast(bool on) {
  if (on)
    colors_ = highContrastColors_;
  else
    colors_ = brandedColors_ ? brandedColors_ : defaultColors_;
}

ThemeState::BrandingChanges ThemeState::applyBranding(const std::optional<std::string>& appName,
                                                      const std::optional<ColorValue>& brand,
                                                      const std::optional<ColorValue>& accent) {
  BrandingChanges changes;
  if (appName) {
    appName_ = appName;
    changes.appName = true;
  }
  if (brand && accent) {
    brandedColors_ = std::make_shared<const OVColors>(*brand, *accent);
    changes.brandedColors = true;
    if (!isHighContrast()) {
      colors_ = brandedColors_;
      changes.colors = true;
    }
  }
  return changes;
}

std::optional<ColorValue> ThemeState::parseColor(const std::optional<std::string>& text) {
  if (!text)
    return std::nullopt;
  return ColorValue::fromHexText(*text);
}

std::optional<std::string> ThemeState::mainWindowTitle(const std::optional<std::string>& appName) {
  if (!appName || appName->empty())
    return std::nullopt;
  return appName;
}

}  // namespace orvanta
