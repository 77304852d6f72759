#pragma once

#include <mutex>
#include <optional>

#include "client/collaboration/events/laser_pointer_model.h"
#include "client/control/session/session_controller.h"
#include "client/media/events/remote_control_model.h"

namespace orvanta {

// A start that went out, with the feature's model as it was then (none when no loop published one).
struct SessionController::PendingStarts {
  std::mutex lock;
  std::optional<std::optional<RemoteControlModel>> remoteControl;
  std::optional<std::optional<LaserPointerModel>> laserPointer;
};

}  // namespace orvanta
