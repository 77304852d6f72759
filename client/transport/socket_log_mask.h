#pragma once

#include <string>

#include "platform/socketio/socket_io_packet.h"

namespace orvanta {

// The value as JSON text with the values of "host_auth_token", "reconnect_token", "override_token" and
// "auth_token" masked wherever they occur (the keys stay visible): no session token reaches a log.
std::string maskedForLog(const platform::socketio::Json& value);

}  // namespace orvanta
