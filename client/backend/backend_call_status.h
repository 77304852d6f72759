#pragma once

#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "client/backend/transport_error.h"

namespace orvanta {

// The outcome of a back-end call as the loops see it. Two statuses are equal when their kinds are, and for
// the two kinds with a payload, their payloads too.
struct BackendCallStatus {
  enum class Kind {
    networkError,
    failedToMapJsonToObject,
    success,
    alreadyHasAccount,
    organizationNotAllowed,
    invalidEmail,
    duplicateEmail,
    invalidRoomName,
    duplicateRoomName,
    streamAlreadyStarted,
    invalidApiKey,
    authenticationError,
    invalidSubscription,
    sessionEnded,
    unknownFailure,
    unexpectedError,
    failedToDeserializeResponseIntoDictionary,
    invalidEndpoint,
    failedToCreateRequest,
  };

  Kind kind = Kind::success;
  std::string reason;  // networkError's reason, failedToMapJsonToObject's text
  int httpCode = 0;    // networkError only

  static BackendCallStatus of(Kind kind) { return {kind, {}, 0}; }
  static BackendCallStatus networkError(std::string reason, int httpCode) {
    return {Kind::networkError, std::move(reason), httpCode};
  }
  static BackendCallStatus failedToMapJsonToObject(std::string text) {
    return {Kind::failedToMapJsonToObject, std::move(text), 0};
  }

  bool operator==(const BackendCallStatus&) const = default;

  // The printed form: "success", `networkError(reason: "Unknown", httpCode: 500)`.
  std::string description() const;

  // For test failure messages.
  friend void PrintTo(const BackendCallStatus& status, std::ostream* out) { *out << status.description(); }
};

// The status of a finished call from its transport error and the server's decoded error body (a JSON
// object): a "refcode" outranks the HTTP status.
BackendCallStatus statusFromCallResult(const std::optional<TransportError>& error,
                                       const std::optional<nlohmann::json>& errorBody);

// The status of an upload from its HTTP status alone.
BackendCallStatus statusFromHttpStatus(int status);

}  // namespace orvanta
