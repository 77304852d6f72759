#pragma once

#include <string_view>

// Which loop a controller is. The display name is the component under which that loop's own log lines are
// written ("Session Controller", "Remote Control", ...).
//
//   ControllerKind kind() const override { return ControllerKind::session; }
//   logger.info(displayName(kind()), "...");
namespace orvanta {

enum class ControllerKind {
  unknown = 0,
  app = 1,
  client = 2,
  session = 3,
  transport = 4,
  state = 5,
  streaming = 6,
  remoteControl = 7,
  laserPointer = 8,
  whiteboard = 9,
  chat = 10,
  chatInfo = 11,
  fileTransfer = 12,
  notifications = 13,
  enhancedLogging = 14,
  metrics = 15,
  aiAgent = 16,
  // The agent's two loops.
  tarselClient = 17,
  tarselNotification = 18,
};

std::string_view displayName(ControllerKind kind);

}  // namespace orvanta
