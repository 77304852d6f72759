#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvanta {

// The kind of a discovered session.
enum class SessionPlatform {
  remoteSupport,
  live,
};

inline constexpr std::array<std::string_view, 2> kSessionPlatformRawValues = {"remoteSupport", "live"};

constexpr std::string_view rawValue(SessionPlatform platform) {
  return kSessionPlatformRawValues[static_cast<size_t>(platform)];
}

constexpr std::optional<SessionPlatform> sessionPlatformFromRaw(std::string_view raw) {
  for (size_t i = 0; i < kSessionPlatformRawValues.size(); ++i) {
    if (kSessionPlatformRawValues[i] == raw)
      return static_cast<SessionPlatform>(i);
  }
  return std::nullopt;
}

}  // namespace orvanta
