#include "client/backend/transport_error.h"

namespace orvanta {

std::string TransportError::errorDescription() const {
  switch (kind) {
    case Kind::requestFailed:
      if (!error)
        return "Failed to send request";
      if (error->code == -1009)
        return "Internet connection offline";
      return error->description;
    case Kind::serverError:
      return "Server responded with: " + std::to_string(code);
    case Kind::fileManagerError:
      return "File URL manupulation failed";
    case Kind::serializationFailed:
      return "Request serialization failed";
    case Kind::deserializationFailed:
      return "Response deserialization failed";
    case Kind::fileSizeError:
      return "File size is to large";
  }
  return {};
}

PlatformError platformErrorOf(const platform::net::HttpResponse& response) {
  namespace net = platform::net;
  auto described = [&](int code, const char* fallback) {
    return PlatformError{code, response.errorText.empty() ? std::string(fallback) : response.errorText};
  };
  switch (response.error) {
    case net::HttpError::none:
      return {0, {}};
    case net::HttpError::invalidRequest:
      return described(-1000, "bad URL");
    case net::HttpError::timeout:
      return described(-1001, "The request timed out.");
    case net::HttpError::hostNotFound:
      return described(-1003, "A server with the specified hostname could not be found.");
    case net::HttpError::connectionRefused:
      return described(-1004, "Could not connect to the server.");
    case net::HttpError::connectionClosed:
      return described(-1005, "The network connection was lost.");
    case net::HttpError::tlsError:
    case net::HttpError::serverCertificateRejected:
      return described(-999, "cancelled");
    case net::HttpError::proxyAuthenticationRequired:
    case net::HttpError::proxyError:
      return described(-1004, "Could not connect to the proxy.");
    case net::HttpError::responseTooLarge:
      return described(kResponseTooLargeCode, "resource exceeds maximum size");
    case net::HttpError::other:
      return described(-1, "unknown error");
  }
  return described(-1, "unknown error");
}

}  // namespace orvanta
