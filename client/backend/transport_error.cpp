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

}  // namespace orvanta
