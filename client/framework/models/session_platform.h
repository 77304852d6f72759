#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace orvanta {

// The kind of a discovered session.
enum class SessionPlatform {
  remoteSupport,
  live,
};

inline constexpr std::array<std::string_view, 2> kSessionPlatformRawValues = {"remoteSupport", "live"};

constexpr std::string_view rawValue(SessionPlatform platform) {
  return rawValueIn(kSessionPlatformRawValues, platform);
}

constexpr std::optional<SessionPlatform> sessionPlatformFromRaw(std::string_view raw) {
  return caseFromRawValue<SessionPlatform>(kSessionPlatformRawValues, raw);
}

}  // namespace orvanta
