#include "client/framework/loop/controller_kind.h"

namespace orvanta {

std::string_view displayName(ControllerKind kind) {
  switch (kind) {
    case ControllerKind::unknown:
      return "Unknown Controller";
    case ControllerKind::app:
      return "App Controller";
    case ControllerKind::client:
      return "Client Controller";
    case ControllerKind::session:
      return "Session Controller";
    case ControllerKind::transport:
      return "Transport Controller";
    case ControllerKind::state:
      return "State Controller";
    case ControllerKind::streaming:
      return "Streaming Controller";
    case ControllerKind::remoteControl:
      return "Remote Control";
    case ControllerKind::laserPointer:
      return "Laser Pointer";
    case ControllerKind::whiteboard:
      return "Whiteboard";
    case ControllerKind::chat:
      return "Chat Controller";
    case ControllerKind::chatInfo:
      return "Chat Info Controller";
    case ControllerKind::fileTransfer:
      return "FileTransfer Controller";
    case ControllerKind::notifications:
      return "Notifications Controller";
    case ControllerKind::enhancedLogging:
      return "Enhanced Logging";
    case ControllerKind::metrics:
      return "Metrics Controller";
    case ControllerKind::aiAgent:
      return "AI Agent Controller";
    case ControllerKind::tarselClient:
      return "TarselClient Controller";
    case ControllerKind::tarselNotification:
      return "TarselNotification Controller";
  }
  // A value outside the enumeration cannot be made by this program; name it like the base default.
  return "Unknown Controller";
}

}  // namespace orvanta
