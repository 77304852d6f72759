#pragma once

namespace orvanta {

// The client loop's connection states, without their values, as the windows read them.
enum class ClientStateCase {
  autoclosing,
  sessionEnded,
  offline,
  initial,
  prompting,
  discovering,
  authorizing,
  validatingDevice,
  permissionsAllowed,
  permissionsDenied,
  connecting,
  connected,
  confirmEndSession,
  disconnecting,
  leaving,
  disconnected,
  closed,
};

// A session is running (the main window is larger and resizable).
constexpr bool isSessionConnected(ClientStateCase state) {
  return state == ClientStateCase::connected || state == ClientStateCase::confirmEndSession;
}

// The session is over or going: the file-transfer window closes.
constexpr bool endsFileTransferWindow(ClientStateCase state) {
  return state == ClientStateCase::autoclosing || state == ClientStateCase::sessionEnded ||
         state == ClientStateCase::disconnecting || state == ClientStateCase::disconnected;
}

}  // namespace orvanta
