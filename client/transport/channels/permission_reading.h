#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "client/framework/models/permission_request.h"
#include "client/framework/models/session_model.h"
#include "platform/socketio/socket_io_packet.h"

namespace orvanta {

class ServiceProvider;

// Readings the permission, curtain and laser-pointer channels share.
namespace permission_reading {

using Date = decltype(PermissionRequest{}.date);

// The session model the session loop holds now; none without a registry or before the loop provides it.
std::optional<SessionModel> currentSessionModel(const std::weak_ptr<ServiceProvider>& services);

// The technician's display name on the current session model; the localised "Agent" when none is known.
std::string agentName(const std::weak_ptr<ServiceProvider>& services, const std::string& connectionId);

// A request time sent in milliseconds since 1970, as whole seconds (the remainder dropped).
Date dateFromMilliseconds(int64_t milliseconds);
Date now();

// A JSON integer that fits 64 bits.
std::optional<int64_t> integer(const platform::socketio::Json& value);

}  // namespace permission_reading
}  // namespace orvanta
