#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/backend/http_request.h"
#include "client/framework/models/support_config.h"
#include "client/framework/models/support_data.h"

// Strict decoders of the two back-end records into the framework's value types. Keys match exactly; a missing
// required member, a member of another JSON type (no conversion: a number in a string, 0/1 for a Boolean) or
// an unknown enumeration text fails the whole record; optional members may be absent or null; unknown keys
// are ignored. Nothing is ever partly decoded.
namespace orvanta {

std::optional<SupportConfig> decodeSupportConfig(const nlohmann::json& object);
std::optional<SupportData> decodeSupportData(const nlohmann::json& object);

// A support configuration as a whole answer body (secured or plain).
struct SupportConfigResponse {
  static constexpr std::string_view kRecordName = "SupportConfig";
  SupportConfig config;
  static std::optional<SupportConfigResponse> fromBody(std::string_view body, const ResponseContext& context);
};

}  // namespace orvanta
