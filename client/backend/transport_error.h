#pragma once

#include <optional>
#include <string>

#include "platform/net/http_types.h"

namespace orvanta {

// A failure of the network layer under a request: a code in the system's URL-error numbering (the client
// loop reads -1003 "host not found", -1009 "offline", -999 "cancelled") and a readable text.
struct PlatformError {
  int code = -1;
  std::string description;

  bool operator==(const PlatformError&) const = default;
};

// The code of an answer that passed the request's bound on its size.
inline constexpr int kResponseTooLargeCode = -1103;

// Why one call of the request core failed.
struct TransportError {
  enum class Kind {
    requestFailed,
    serverError,
    fileManagerError,
    serializationFailed,
    deserializationFailed,
    fileSizeError,
  };

  Kind kind = Kind::requestFailed;
  std::optional<PlatformError> error;  // requestFailed, fileManagerError
  int code = 0;                        // serverError: the HTTP status

  static TransportError requestFailed(std::optional<PlatformError> error) {
    return {Kind::requestFailed, std::move(error), 0};
  }
  static TransportError serverError(int status) { return {Kind::serverError, std::nullopt, status}; }
  static TransportError fileManagerError(std::optional<PlatformError> error) {
    return {Kind::fileManagerError, std::move(error), 0};
  }
  static TransportError serializationFailed() { return {Kind::serializationFailed, std::nullopt, 0}; }
  static TransportError deserializationFailed() { return {Kind::deserializationFailed, std::nullopt, 0}; }
  static TransportError fileSizeError() { return {Kind::fileSizeError, std::nullopt, 0}; }

  bool operator==(const TransportError&) const = default;

  std::string errorDescription() const;
};

// The network layer's failure under a request in the system's URL-error numbering, its text kept when it has
// one; code 0 for a response without error.
PlatformError platformErrorOf(const platform::net::HttpResponse& response);

}  // namespace orvanta
