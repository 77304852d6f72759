#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace kestrix {

// A tier of the developer log; the raw value is also the log category. Tiers order by their raw value as
// text.
enum class OVDeveloperLogTier {
  signalling,
  http,
  webrtc,
  rawSocket,
  enhancedlogging,
};

inline constexpr std::array<std::string_view, 5> kOVDeveloperLogTierRawValues = {
    "signalling", "http", "webrtc", "rawsocket", "enhancedlogging"};
inline constexpr std::array<std::string_view, 5> kOVDeveloperLogTierPrefixes = {
    "[Signalling]", "[HTTP]", "[Webrtc]", "[RawSocket]", "[EnhancedLogging]"};

constexpr std::string_view rawValue(OVDeveloperLogTier tier) {
  return orvanta::rawValueIn(kOVDeveloperLogTierRawValues, tier);
}

// The tag that starts each line of the tier.
constexpr std::string_view linePrefix(OVDeveloperLogTier tier) {
  return kOVDeveloperLogTierPrefixes[static_cast<std::size_t>(tier)];
}

constexpr std::optional<OVDeveloperLogTier> developerLogTierFromRaw(std::string_view raw) {
  return orvanta::caseFromRawValue<OVDeveloperLogTier>(kOVDeveloperLogTierRawValues, raw);
}

struct OVDeveloperLogTierOrder {
  bool operator()(OVDeveloperLogTier a, OVDeveloperLogTier b) const { return rawValue(a) < rawValue(b); }
};

}  // namespace kestrix
