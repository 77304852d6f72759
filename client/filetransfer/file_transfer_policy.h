#pragma once

#include <optional>
#include <string_view>

namespace orvanta {

// What the session allows: both ways, nothing, only to the user ("push") or only from the user ("pull").
enum class FileTransferPolicy { disabled, full, push, pull };

std::string_view rawValue(FileTransferPolicy policy);
// Exactly "disabled", "full", "push" or "pull" (letter case counts); anything else is a decoding error.
std::optional<FileTransferPolicy> fileTransferPolicyFromRaw(std::string_view raw);
// The session's policy from its feature text: `disabled` when absent or unknown.
FileTransferPolicy fileTransferPolicyOrDisabled(std::optional<std::string_view> feature);

}  // namespace orvanta
