#include "client/transport/channels/permission_reading.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "client/framework/models/session_storage_key.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/services.h"
#include "client/framework/services/storage_service.h"
#include "client/logging/logging.h"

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

StoredConsent storedConsent(StorageService* storage, const SessionModel& model) {
  StoredConsent consent;
  if (!storage || !model.sessionID)
    return consent;
  const auto& session = *model.sessionID;
  consent.approvals =
      storage->sessionValue<std::vector<std::string>>(session, SessionStorageKey::approvedPrivileges)
          .value_or(std::vector<std::string>{});
  for (auto privilege : {PermissionPrivilege::remotecontrol, PermissionPrivilege::laserpointer,
                         PermissionPrivilege::privacycurtain}) {
    if (storage->sessionValue<bool>(session, alwaysAllowKey(privilege)).value_or(false))
      consent.alwaysAllowed.insert(privilege);
  }
  return consent;
}

StoredConsent storedConsent(const std::weak_ptr<ServiceProvider>& services, const SessionModel& model) {
  auto provider = services.lock();
  auto registry = provider ? provider->services() : nullptr;
  auto storage = registry ? registry->storage() : nullptr;
  return storedConsent(storage.get(), model);
}

bool annotationGranted(const std::weak_ptr<ServiceProvider>& services) {
  auto model = currentSessionModel(services);
  return model && std::any_of(model->approvedPermissionRequests.begin(),
                              model->approvedPermissionRequests.end(), [](const PermissionRequest& request) {
                                return request.privilege == PermissionPrivilege::laserpointer;
                              });
}

void RefusalNotice::refused(std::string_view component, const std::string& message) {
  if (!logged_.exchange(true, std::memory_order_relaxed))
    Logging::shared().logger().warning(component, message);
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
