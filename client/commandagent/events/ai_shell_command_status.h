#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace orvanta {

// The progress of one queued command; its raw values are the texts the loop reports.
enum class AIShellCommandStatus { queued, running, completed, failed };

inline constexpr std::array<std::string_view, 4> kAIShellCommandStatusRawValues{"queued", "running",
                                                                                "completed", "failed"};

inline std::string_view rawValue(AIShellCommandStatus status) {
  return rawValueIn(kAIShellCommandStatusRawValues, status);
}
// Exactly the four raw values, compared with letter case; anything else gives none.
inline std::optional<AIShellCommandStatus> aiShellCommandStatusFromRaw(std::string_view raw) {
  return caseFromRawValue<AIShellCommandStatus>(kAIShellCommandStatusRawValues, raw);
}

}  // namespace orvanta
