#pragma once

#include <optional>

#include "client/control/events/client_model.h"
#include "client/framework/models/session_model.h"
#include "client/ui/foundation/client_state_case.h"

namespace orvanta {

// The client loop's state as the windows read it: the main window's size and whether the file-transfer
// window closes follow it.
ClientStateCase clientStateCase(ClientModel::ClientState::Kind kind);

// The session window shows only the file-transfer panel; false without a session model.
bool showsOnlyFileTransfer(const std::optional<SessionModel>& session);

}  // namespace orvanta
