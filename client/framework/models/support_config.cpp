#include "client/framework/models/support_config.h"

#include "base/value_description.h"

namespace orvanta {

namespace {

std::string_view caseName(AutoCloseFileRetentionPolicy policy) {
  return policy == AutoCloseFileRetentionPolicy::unspecified ? std::string_view("unspecified")
                                                             : rawValue(policy);
}

std::string texts(const std::optional<std::vector<std::string>>& values) {
  namespace d = value_description;
  return d::optional(values, [](const std::vector<std::string>& list) {
    return d::list(list, [](const std::string& text) { return d::quoted(text); });
  });
}

}  // namespace

SupportConfig SupportConfig::minimalLive(const std::string& id) {
  SupportConfig config;
  config.pin = 0;
  config.sessionFeatures = {AutoCloseFileRetentionPolicy::keep,
                            /*screenshot*/ true,
                            /*privacyCurtain*/ true,
                            /*laserPointer*/ true,
                            /*chat*/ true,
                            FileTransferPolicy::disabled,
                            /*remoteControl*/ true,
                            /*whiteboard*/ false,
                            /*showLicenseAgreement*/ false,
                            /*focusOnChat*/ false,
                            /*recordOptOutAllowed*/ false,
                            /*aiAgent*/ false};
  config.settings = {false, false};
  config.id = id;
  config.consent = Consent{{{"en", "Connect to Live session"}}, std::string("en")};
  config.platform = SessionPlatform::live;
  config.organizationId = 0;
  config.summaryEnabled = false;
  config.validation = Validation{false, std::nullopt, "", false, "", "", false};
  return config;
}

std::string SupportConfig::description() const {
  namespace d = value_description;
  const auto& f = sessionFeatures;
  auto consentText = d::optional(consent, [](const Consent& value) {
    return "Consent(messages: " +
           d::map(value.messages, [](const std::string& text) { return d::quoted(text); }) +
           ", defaultLocale: " + d::optionalText(value.defaultLocale) + ")";
  });
  auto brandingText = d::optional(branding, [](const Branding& value) {
    return "Branding(appName: " + d::optionalText(value.appName) + ", brandingData: " +
           d::optional(value.brandingData,
                       [](const BrandingData& data) {
                         return "BrandingData(logo: " +
                                d::optional(data.logo,
                                            [](const std::vector<uint8_t>& bytes) {
                                              return std::to_string(bytes.size()) + " bytes";
                                            }) +
                                ", colors: " +
                                d::list(data.colors,
                                        [](const BrandingColor& color) {
                                          return "BrandingColor(name: " + d::quoted(color.name) +
                                                 ", value: " + d::optionalText(color.value) + ")";
                                        }) +
                                ")";
                       }) +
           ")";
  });
  auto privacyText = d::optional(aiSummaryPrivacy, [](const AISummaryPrivacy& value) {
    return "AISummaryPrivacy(blackListProcesses: " + texts(value.blackListProcesses) +
           ", blackListURLs: " + texts(value.blackListURLs) + ")";
  });
  return "SupportConfig(pin: " + std::string(d::kMaskedValue) +
         ", sessionFeatures: SessionFeatures(screenshot: " + d::boolean(f.screenshot) +
         ", privacyCurtain: " + d::boolean(f.privacyCurtain) +
         ", autoCloseFileRetention: " + std::string(caseName(f.autoCloseFileRetention)) +
         ", laserPointer: " + d::boolean(f.laserPointer) + ", chat: " + d::boolean(f.chat) +
         ", fileTransfer: " + std::string(rawValue(f.fileTransfer)) +
         ", remoteControl: " + d::boolean(f.remoteControl) + ", whiteboard: " + d::boolean(f.whiteboard) +
         ", showLicenseAgreement: " + d::boolean(f.showLicenseAgreement) +
         ", focusOnChat: " + d::boolean(f.focusOnChat) +
         ", recordOptOutAllowed: " + d::boolean(f.recordOptOutAllowed) +
         ", aiAgent: " + d::boolean(f.aiAgent) +
         "), settings: Settings(startWithRC: " + d::boolean(settings.startWithRC) +
         ", recording: " + d::boolean(settings.recording) + "), id: " + d::optionalText(id) +
         ", branding: " + brandingText + ", userDescription: " + d::optionalText(userDescription) +
         ", organizationId: " + std::to_string(organizationId) +
         ", summaryEnabled: " + d::boolean(summaryEnabled) + ", aiSummaryPrivacy: " + privacyText +
         ", consent: " + consentText + ", validation: Validation(enabled: " + d::boolean(validation.enabled) +
         ", commonNameFilter: " + d::optionalText(validation.commonNameFilter) +
         ", ekuFilter: " + d::quoted(validation.ekuFilter) +
         ", privateKeyFilter: " + d::boolean(validation.privateKeyFilter) +
         ", issuingCertificate2: " + d::quoted(validation.issuingCertificate2) +
         ", issuingCertificate3: " + d::quoted(validation.issuingCertificate3) +
         ", rejectExpiredDate: " + d::boolean(validation.rejectExpiredDate) +
         "), platform: " + std::string(rawValue(platform)) + ")";
}

}  // namespace orvanta
