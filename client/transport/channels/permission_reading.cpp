#include "client/transport/channels/permission_reading.h"

#include <chrono>
#include <limits>

#include "client/framework/services/data_model_service.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/services.h"

namespace orvanta::permission_reading {

std::optional<SessionModel> currentSessionModel(const std::weak_ptr<ServiceProvider>& services) {
  auto provider = services.lock();
  auto registry = provider ? provider->services() : nullptr;
  auto models = registry ? registry->dataModel() : nullptr;
  return models ? models->sessionModel() : std::nullopt;
}

std::string agentName(const std::weak_ptr<ServiceProvider>& services, const std::string& connectionId) {
  return currentSessionModel(services).value_or(SessionModel{}).agentName(connectionId);
}

Date dateFromMilliseconds(int64_t milliseconds) {
  return Date(std::chrono::duration<double>(static_cast<double>(milliseconds / 1000)));
}

Date now() {
  return std::chrono::system_clock::now();
}

std::optional<int64_t> integer(const platform::socketio::Json& value) {
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<uint64_t>();
    if (unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return static_cast<int64_t>(unsignedValue);
  }
  if (value.is_number_integer())
    return value.get<int64_t>();
  return std::nullopt;
}

}  // namespace orvanta::permission_reading
