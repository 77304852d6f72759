#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/backend/http_request.h"
#include "client/framework/models/support_data.h"

// Response records: each has `static std::optional<R> fromBody(std::string_view body, const ResponseContext&)`
// (nothing when the body does not decode) and a `kRecordName` for log lines.
namespace orvanta {

// Any body, even none, is a success.
struct EmptyResponse {
  static constexpr std::string_view kRecordName = "EmptyResponse";
  static std::optional<EmptyResponse> fromBody(std::string_view body, const ResponseContext& context);
};

// The discovery answer: a JSON object, sent enciphered (Base64 of AES-256-CBC under the request's vector) or
// plain.
struct InitiateSupportResponse {
  static constexpr std::string_view kRecordName = "InitiateSupportResponse";
  nlohmann::json rawDictionary = nlohmann::json::object();
  static std::optional<InitiateSupportResponse> fromBody(std::string_view body,
                                                         const ResponseContext& context);
};

// The start-stream answer.
struct SupportDataResponse {
  static constexpr std::string_view kRecordName = "SupportData";
  SupportData data;
  static std::optional<SupportDataResponse> fromBody(std::string_view body, const ResponseContext& context);
};

// `text` parsed as JSON, refusing nesting deeper than 256 levels; a discarded value when it is no JSON.
nlohmann::json parseAnswer(std::string_view text, std::string* error = nullptr);

// The clear bytes of a secured answer for the request's vector (the current one when the request kept none),
// or the body unchanged when it is not one.
std::string decodeSecuredBody(std::string_view body, const ResponseContext& context);

// The server's error body as a JSON object; nothing for another JSON value or for text that is not JSON (the
// latter logged as "dataToDict failed: ...").
std::optional<nlohmann::json> errorBodyDictionary(std::string_view body);

}  // namespace orvanta
