#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarsel {

// The answers of the agent's REST back end, each decoded strictly from a JSON object: key names match exactly
// (letter case included), keys a record does not name are ignored, and a required key that is missing or holds
// a value of another JSON type fails the whole answer. Integers must be whole JSON numbers in range.

struct ValidateOrgKeyResponse {
  int64_t id = 0;              // "id"
  std::string userName;        // "Name"
  int64_t organizationId = 0;  // "OrganizationId"
  static std::optional<ValidateOrgKeyResponse> decode(std::string_view json);
  bool operator==(const ValidateOrgKeyResponse&) const = default;
};

struct GetServerTimeResponse {
  int64_t unixtime = 0;  // "unixtime": milliseconds since 1970
  static std::optional<GetServerTimeResponse> decode(std::string_view json);
  bool operator==(const GetServerTimeResponse&) const = default;
};

// The clear JSON of the secured session-details answer.
struct GetSessionDetailsResponse {
  std::string id;               // "id"
  int64_t pin = 0;              // "pin"
  std::string label;            // "label"
  std::string userDescription;  // "userDescription"
  static std::optional<GetSessionDetailsResponse> decode(std::string_view json);
  bool operator==(const GetSessionDetailsResponse&) const = default;
};

// The upload and unregistration answers: an optional text "answer" (absent or null: none).
struct UploadLogsResponse {
  std::optional<std::string> answer;
  static std::optional<UploadLogsResponse> decode(std::string_view json);
  bool operator==(const UploadLogsResponse&) const = default;
};

struct UnregisterDeviceResponse {
  std::optional<std::string> answer;
  static std::optional<UnregisterDeviceResponse> decode(std::string_view json);
  bool operator==(const UnregisterDeviceResponse&) const = default;
};

}  // namespace tarsel
