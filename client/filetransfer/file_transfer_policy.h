#pragma once

#include <optional>
#include <string_view>

#include "client/framework/models/support_config.h"

namespace orvanta {

// The policy type and its exact-text decoding ("disabled", "full", "push", "pull"; letter case counts) are the
// session configuration's own: one type for the whole program.

// The session's policy from its feature text: `disabled` when absent or unknown.
FileTransferPolicy fileTransferPolicyOrDisabled(std::optional<std::string_view> feature);

// Whether the user may send files under the policy: only "full" and "pull" let files leave the computer.
bool uploadsAllowed(FileTransferPolicy policy);

}  // namespace orvanta
