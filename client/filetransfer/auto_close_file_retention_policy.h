#pragma once

#include <optional>
#include <string_view>

namespace orvanta {

// What becomes of the received files when the session closes. `unspecified` is the empty text.
enum class AutoCloseFileRetentionPolicy { unspecified, keep, remove };

std::string_view rawValue(AutoCloseFileRetentionPolicy policy);
// "", "keep" or "delete"; anything else (the word "unspecified" included) is a decoding error.
std::optional<AutoCloseFileRetentionPolicy> autoCloseFileRetentionPolicyFromRaw(std::string_view raw);

}  // namespace orvanta
