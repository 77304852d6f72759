#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "client/framework/models/session_platform.h"

namespace orvanta {

// What happens to the files received in a session when it closes.
enum class AutoCloseFileRetentionPolicy {
  unspecified,
  keep,
  // `delete` is a C++ keyword.
  delete_,
};

// The support configuration of a session, the answer of session discovery. Only the fields the framework
// reads; the back-end client decodes the full record.
struct SupportConfig {
  struct SessionFeatures {
    AutoCloseFileRetentionPolicy autoCloseFileRetention = AutoCloseFileRetentionPolicy::unspecified;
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

  // The session code.
  int64_t pin = 0;
  SessionFeatures sessionFeatures;
  Settings settings;
  std::optional<std::string> id;
  std::optional<Consent> consent;
  SessionPlatform platform = SessionPlatform::remoteSupport;

  bool operator==(const SupportConfig&) const = default;

  // Field by field; the pin (the session code) is masked.
  std::string description() const;
};

}  // namespace orvanta
