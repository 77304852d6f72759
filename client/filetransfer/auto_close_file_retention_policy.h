#pragma once

#include <optional>
#include <string_view>

#include "client/framework/models/support_config.h"

namespace orvanta {

// The retention type is the session configuration's own; "", "keep" or "delete", anything else (the word
// "unspecified" included) is a decoding error.
inline std::optional<AutoCloseFileRetentionPolicy> autoCloseFileRetentionPolicyFromRaw(std::string_view raw) {
  return autoCloseFileRetentionFromRaw(raw);
}

}  // namespace orvanta
