#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace platform {

namespace ipc {
class Bus;
}

// Asks the desktop's org.freedesktop.ScreenSaver service whether the screensaver (or the lock screen) is
// active. The answer is trusted only when the name's owner runs as `expectedUser`; the question goes to that
// very owner (its unique name), so the name cannot change hands in between. Nothing when there is no such
// service, its owner is somebody else, or it gives no Boolean in time.
std::optional<bool> queryScreenSaverActive(ipc::Bus& bus,
                                           uid_t expectedUser,
                                           std::chrono::milliseconds timeout);

}  // namespace platform
