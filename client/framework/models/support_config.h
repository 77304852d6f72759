#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/raw_values.h"
#include "client/framework/models/session_platform.h"

namespace orvanta {

// What happens to the files received in a session when it closes. Raw values "", "keep", "delete".
enum class AutoCloseFileRetentionPolicy {
  unspecified,
  keep,
  // `delete` is a C++ keyword.
  delete_,
};

inline constexpr std::array<std::string_view, 3> kAutoCloseFileRetentionRawValues = {"", "keep", "delete"};

// Which way files may travel in a session. Raw values "disabled", "full", "push", "pull".
enum class FileTransferPolicy {
  disabled,
  full,
  push,
  pull,
};

inline constexpr std::array<std::string_view, 4> kFileTransferPolicyRawValues = {"disabled", "full", "push",
                                                                                 "pull"};

// The support configuration of a session, the answer of session discovery. The back-end client decodes it
// (strictly: a missing required member or a member of another JSON type fails the whole record).
struct SupportConfig {
  struct SessionFeatures {
    AutoCloseFileRetentionPolicy autoCloseFileRetention = AutoCloseFileRetentionPolicy::unspecified;
    bool screenshot = false;
    bool privacyCurtain = false;
    bool laserPointer = false;
    bool chat = false;
    FileTransferPolicy fileTransfer = FileTransferPolicy::disabled;
    bool remoteControl = false;
    bool whiteboard = false;  // absent in the answer: false
    bool showLicenseAgreement = false;
    bool focusOnChat = false;
    bool recordOptOutAllowed = false;
    bool aiAgent = false;  // absent in the answer: false
    bool operator==(const SessionFeatures&) const = default;
  };

  struct Settings {
    bool startWithRC = false;
    bool recording = false;
    bool operator==(const Settings&) const = default;
  };

  struct Consent {
    // Language code to consent text.
    std::map<std::string, std::string> messages;
    std::optional<std::string> defaultLocale;
    bool operator==(const Consent&) const = default;
  };

  struct BrandingColor {
    std::string name;
    std::optional<std::string> value;  // "#rrggbb"
    bool operator==(const BrandingColor&) const = default;
  };

  struct BrandingData {
    std::optional<std::vector<uint8_t>> logo;  // PNG bytes; absent when the text was no Base64
    std::vector<BrandingColor> colors;
    bool operator==(const BrandingData&) const = default;
  };

  struct Branding {
    std::optional<std::string> appName;
    std::optional<BrandingData> brandingData;
    bool operator==(const Branding&) const = default;
  };

  struct AISummaryPrivacy {
    std::optional<std::vector<std::string>> blackListProcesses;  // "macos_blacklist"
    std::optional<std::vector<std::string>> blackListURLs;       // "url_blacklist"
    bool operator==(const AISummaryPrivacy&) const = default;
  };

  // Device validation by client certificate.
  struct Validation {
    bool enabled = false;
    std::optional<std::string> commonNameFilter;
    std::string ekuFilter;
    bool privateKeyFilter = false;
    std::string issuingCertificate2;
    std::string issuingCertificate3;
    bool rejectExpiredDate = false;
    bool operator==(const Validation&) const = default;
  };

  // The session code.
  int64_t pin = 0;
  SessionFeatures sessionFeatures;
  Settings settings;
  std::optional<std::string> id;
  std::optional<Consent> consent;
  SessionPlatform platform = SessionPlatform::remoteSupport;
  std::optional<Branding> branding;
  std::optional<std::string> userDescription;
  int64_t organizationId = 0;
  bool summaryEnabled = false;
  std::optional<AISummaryPrivacy> aiSummaryPrivacy;
  Validation validation;

  bool operator==(const SupportConfig&) const = default;

  // The fixed configuration of a Live session with identifier `id`.
  static SupportConfig minimalLive(const std::string& id);

  // Field by field; the pin (the session code) is masked, the logo shown by its size.
  std::string description() const;
};

constexpr std::string_view rawValue(AutoCloseFileRetentionPolicy policy) {
  return rawValueIn(kAutoCloseFileRetentionRawValues, policy);
}
constexpr std::optional<AutoCloseFileRetentionPolicy> autoCloseFileRetentionFromRaw(std::string_view raw) {
  return caseFromRawValue<AutoCloseFileRetentionPolicy>(kAutoCloseFileRetentionRawValues, raw);
}
constexpr std::string_view rawValue(FileTransferPolicy policy) {
  return rawValueIn(kFileTransferPolicyRawValues, policy);
}
constexpr std::optional<FileTransferPolicy> fileTransferPolicyFromRaw(std::string_view raw) {
  return caseFromRawValue<FileTransferPolicy>(kFileTransferPolicyRawValues, raw);
}

}  // namespace orvanta
