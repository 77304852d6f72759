#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// The Socket.IO connection of a session.
class SocketService : public virtual Service {};

}  // namespace orvanta
