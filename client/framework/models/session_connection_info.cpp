#include "client/framework/models/session_connection_info.h"

#include "base/value_description.h"

namespace orvanta {

std::string SessionConnectionInfo::description() const {
  namespace d = value_description;
  return "SessionConnectionInfo(endpoint: " + d::quoted(endpoint) +
         ", platform: " + std::string(rawValue(platform)) +
         ", hostAuthToken: " + std::string(d::kMaskedValue) + ", deviceId: " + d::quoted(deviceId) + ")";
}

}  // namespace orvanta
