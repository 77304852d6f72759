#include "agent/service/agent_responses.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/bounded_json.h"

namespace tarsel {
namespace {

using nlohmann::json;

std::optional<json> object(std::string_view text) {
  auto value = orvanta::parseBoundedJSON(std::string(text));
  if (value.is_discarded() || !value.is_object())
    return std::nullopt;
  return value;
}

bool readText(const json& object, const char* key, std::string& out) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string())
    return false;
  out = found->get<std::string>();
  return true;
}

bool readInteger(const json& object, const char* key, int64_t& out) {
  auto found = object.find(key);
  if (found == object.end())
    return false;
  if (found->is_number_integer()) {
    if (found->is_number_unsigned() &&
        found->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return false;
    out = found->get<int64_t>();
    return true;
  }
  if (found->is_number_float()) {
    const double value = found->get<double>();
    // A whole number written with a fraction (5.0) is still an integer; 5.5 or 1e300 are not.
    if (std::trunc(value) != value || value < -9.2e18 || value > 9.2e18)
      return false;
    out = static_cast<int64_t>(value);
    return true;
  }
  return false;
}

// An optional text: absent or null give none; any other type fails the answer.
bool readOptionalText(const json& object, const char* key, std::optional<std::string>& out) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null())
    return true;
  if (!found->is_string())
    return false;
  out = found->get<std::string>();
  return true;
}

template <typename Response>
std::optional<Response> answerOnly(std::string_view text) {
  auto value = object(text);
  Response response;
  if (!value || !readOptionalText(*value, "answer", response.answer))
    return std::nullopt;
  return response;
}

}  // namespace

std::optional<ValidateOrgKeyResponse> ValidateOrgKeyResponse::decode(std::string_view text) {
  auto value = object(text);
  ValidateOrgKeyResponse response;
  if (!value || !readInteger(*value, "id", response.id) || !readText(*value, "Name", response.userName) ||
      !readInteger(*value, "OrganizationId", response.organizationId))
    return std::nullopt;
  return response;
}

std::optional<GetServerTimeResponse> GetServerTimeResponse::decode(std::string_view text) {
  auto value = object(text);
  GetServerTimeResponse response;
  if (!value || !readInteger(*value, "unixtime", response.unixtime))
    return std::nullopt;
  return response;
}

std::optional<GetSessionDetailsResponse> GetSessionDetailsResponse::decode(std::string_view text) {
  auto value = object(text);
  GetSessionDetailsResponse response;
  if (!value || !readText(*value, "id", response.id) || !readInteger(*value, "pin", response.pin) ||
      !readText(*value, "label", response.label) ||
      !readText(*value, "userDescription", response.userDescription))
    return std::nullopt;
  return response;
}

std::optional<UploadLogsResponse> UploadLogsResponse::decode(std::string_view text) {
  return answerOnly<UploadLogsResponse>(text);
}

std::optional<UnregisterDeviceResponse> UnregisterDeviceResponse::decode(std::string_view text) {
  return answerOnly<UnregisterDeviceResponse>(text);
}

}  // namespace tarsel
