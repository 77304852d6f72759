#include "client/backend/backend_call_status.h"

#include <array>
#include <string_view>
#include <utility>

namespace orvanta {
namespace {

constexpr std::array<std::string_view, 19> kKindNames = {
    "networkError",
    "failedToMapJsonToObject",
    "success",
    "alreadyHasAccount",
    "organizationNotAllowed",
    "invalidEmail",
    "duplicateEmail",
    "invalidRoomName",
    "duplicateRoomName",
    "streamAlreadyStarted",
    "invalidApiKey",
    "authenticationError",
    "invalidSubscription",
    "sessionEnded",
    "unknownFailure",
    "unexpectedError",
    "failedToDeserializeResponseIntoDictionary",
    "invalidEndpoint",
    "failedToCreateRequest",
};

std::string lowerCased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::optional<BackendCallStatus> statusFromRefcode(const std::optional<nlohmann::json>& body) {
  if (!body || !body->is_object() || body->empty())
    return std::nullopt;
  auto refcode = body->find("refcode");
  if (refcode == body->end() || !refcode->is_string())
    return std::nullopt;
  using Kind = BackendCallStatus::Kind;
  static const std::pair<std::string_view, Kind> table[] = {
      {"session_ended", Kind::sessionEnded},
      {"sessionended", Kind::sessionEnded},
      {"organization_not_allowed", Kind::organizationNotAllowed},
      {"organizationnotallowed", Kind::organizationNotAllowed},
      {"invalid_subscription", Kind::invalidSubscription},
      {"invalidsubscription", Kind::invalidSubscription},
      {"invalid_api_key", Kind::invalidApiKey},
      {"invalidapikey", Kind::invalidApiKey},
      {"authentication_error", Kind::authenticationError},
      {"auth_error", Kind::authenticationError},
  };
  const std::string code = lowerCased(refcode->get<std::string>());
  for (const auto& [text, kind] : table)
    if (code == text)
      return BackendCallStatus::of(kind);
  return std::nullopt;
}

BackendCallStatus fromPlatformError(const std::optional<PlatformError>& error,
                                    const char* fallback,
                                    int code) {
  if (!error)
    return BackendCallStatus::networkError(fallback, code);
  return BackendCallStatus::networkError(
      error->code == -1009 ? "Internet connection offline" : error->description, error->code);
}

}  // namespace

std::string BackendCallStatus::description() const {
  const auto index = static_cast<size_t>(kind);
  std::string name(index < kKindNames.size() ? kKindNames[index] : "unknown");
  if (kind == Kind::networkError)
    return name + "(reason: " +
           nlohmann::json(reason).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           ", httpCode: " + std::to_string(httpCode) + ")";
  if (kind == Kind::failedToMapJsonToObject)
    return name + "(" +
           nlohmann::json(reason).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
  return name;
}

BackendCallStatus statusFromCallResult(const std::optional<TransportError>& error,
                                       const std::optional<nlohmann::json>& errorBody) {
  using Kind = BackendCallStatus::Kind;
  if (!error)
    return BackendCallStatus::of(Kind::success);
  if (auto status = statusFromRefcode(errorBody))
    return *status;
  switch (error->kind) {
    case TransportError::Kind::requestFailed:
      return fromPlatformError(error->error, "Request failed", -332);
    case TransportError::Kind::serverError: {
      const int code = error->code;
      if (code == 404)
        return BackendCallStatus::of(Kind::sessionEnded);
      if (errorBody && errorBody->is_object() && !errorBody->empty()) {
        auto description = errorBody->find("description");
        if (description != errorBody->end() && description->is_string())
          return BackendCallStatus::networkError(description->get<std::string>(), code);
      }
      return statusFromHttpStatus(code);
    }
    case TransportError::Kind::fileManagerError:
      return fromPlatformError(error->error, "File manager error", -1);
    case TransportError::Kind::serializationFailed:
      return BackendCallStatus::of(Kind::failedToCreateRequest);
    case TransportError::Kind::deserializationFailed:
      return BackendCallStatus::of(Kind::failedToDeserializeResponseIntoDictionary);
    case TransportError::Kind::fileSizeError:
      return BackendCallStatus::networkError("File size too large", -333);
  }
  return BackendCallStatus::of(Kind::unknownFailure);
}

BackendCallStatus statusFromHttpStatus(int status) {
  using Kind = BackendCallStatus::Kind;
  switch (status) {
    case 200:
      return BackendCallStatus::of(Kind::success);
    case 400:
      return BackendCallStatus::of(Kind::invalidSubscription);
    case 401:
    case 403:
      return BackendCallStatus::of(Kind::authenticationError);
    case 404:
      return BackendCallStatus::of(Kind::sessionEnded);
    default:
      return BackendCallStatus::networkError("Unknown", status);
  }
}

}  // namespace orvanta
