#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/framework/models/grant_consent.h"
#include "client/framework/models/permission_request.h"
#include "client/framework/models/session_model.h"
#include "platform/socketio/socket_io_packet.h"

namespace orvanta {

class ServiceProvider;
class StorageService;

// Readings the permission, curtain and laser-pointer channels share.
namespace permission_reading {

using Date = decltype(PermissionRequest{}.date);

// The session model the session loop holds now; none without a registry or before the loop provides it.
std::optional<SessionModel> currentSessionModel(const std::weak_ptr<ServiceProvider>& services);

// The technician's display name on the current session model; the localised "Agent" when none is known.
std::string agentName(const std::weak_ptr<ServiceProvider>& services, const std::string& connectionId);

// What session storage holds of the user's consent in the model's session; nothing without a session id or
// storage.
StoredConsent storedConsent(StorageService* storage, const SessionModel& model);
StoredConsent storedConsent(const std::weak_ptr<ServiceProvider>& services, const SessionModel& model);

// Whether a laser-pointer grant, which also allows drawing on the user's screen, is among the session's approved
// requests.
bool annotationGranted(const std::weak_ptr<ServiceProvider>& services);

// Logs a refusal at warning once, and again only after the refused thing was allowed in between: a technician
// who keeps sending what is refused does not flood the log.
class RefusalNotice final {
 public:
  void refused(std::string_view component, const std::string& message);
  void allowed() { logged_.store(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> logged_{false};
};

// A request time sent in milliseconds since 1970, as whole seconds (the remainder dropped).
Date dateFromMilliseconds(int64_t milliseconds);
Date now();

// A JSON integer that fits 64 bits.
std::optional<int64_t> integer(const platform::socketio::Json& value);

}  // namespace permission_reading
}  // namespace orvanta
