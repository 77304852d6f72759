#pragma once

#include <memory>

#include "platform/ipc/bus.h"

namespace platform::ipc {

// The process's one session-bus connection, opened on first use. Once the connection is lost, the next call
// opens a new one. Null while there is no session bus. Safe from any thread.
std::shared_ptr<Bus> sharedSessionBus();

}  // namespace platform::ipc
