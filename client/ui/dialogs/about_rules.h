#pragma once

#include <optional>
#include <string>

#include "client/ui/dialogs/consent_rules.h"

namespace orvanta {

// The About box's product lines.
std::string aboutProductName(const std::optional<std::string>& bundleName);
// "1.2 (7)"; a missing part reads as empty.
std::string aboutVersionText(const std::optional<std::string>& version,
                             const std::optional<std::string>& build);
// "<AboutVersion> 1.2 <BuildNumber> 7": what a screen reader says for the version line.
std::string aboutVersionAccessibilityLabel(const std::optional<std::string>& version,
                                           const std::optional<std::string>& build,
                                           const Localize& localize);

}  // namespace orvanta
