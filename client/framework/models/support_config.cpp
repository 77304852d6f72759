#include "client/framework/models/support_config.h"

#include "base/value_description.h"

namespace orvanta {

namespace {

std::string_view caseName(AutoCloseFileRetentionPolicy policy) {
  switch (policy) {
    case AutoCloseFileRetentionPolicy::unspecified:
      return "unspecified";
    case AutoCloseFileRetentionPolicy::keep:
      return "keep";
    case AutoCloseFileRetentionPolicy::delete_:
      return "delete";
  }
  return "unspecified";
}

}  // namespace

std::string SupportConfig::description() const {
  namespace d = value_description;
  auto consentText = d::optional(consent, [](const Consent& value) {
    return "Consent(messages: " +
           d::map(value.messages, [](const std::string& text) { return d::quoted(text); }) +
           ", defaultLocale: " + d::optionalText(value.defaultLocale) + ")";
  });
  return "SupportConfig(pin: " + std::string(d::kMaskedValue) +
         ", sessionFeatures: SessionFeatures(autoCloseFileRetention: " +
         std::string(caseName(sessionFeatures.autoCloseFileRetention)) +
         "), settings: Settings(startWithRC: " + d::boolean(settings.startWithRC) +
         ", recording: " + d::boolean(settings.recording) + "), id: " + d::optionalText(id) +
         ", consent: " + consentText + ", platform: " + std::string(rawValue(platform)) + ")";
}

}  // namespace orvanta
