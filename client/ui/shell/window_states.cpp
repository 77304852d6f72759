#include "client/ui/shell/window_states.h"

namespace orvanta {

ClientStateCase clientStateCase(ClientModel::ClientState::Kind kind) {
  using Kind = ClientModel::ClientState::Kind;
  switch (kind) {
    case Kind::initial:
      return ClientStateCase::initial;
    case Kind::prompting:
      return ClientStateCase::prompting;
    case Kind::discovering:
      return ClientStateCase::discovering;
    case Kind::authorizing:
      return ClientStateCase::authorizing;
    case Kind::validatingDevice:
      return ClientStateCase::validatingDevice;
    case Kind::permissionsAllowed:
      return ClientStateCase::permissionsAllowed;
    case Kind::permissionsDenied:
      return ClientStateCase::permissionsDenied;
    case Kind::connecting:
      return ClientStateCase::connecting;
    case Kind::connected:
      return ClientStateCase::connected;
    case Kind::confirmEndSession:
      return ClientStateCase::confirmEndSession;
    case Kind::disconnecting:
      return ClientStateCase::disconnecting;
    case Kind::leaving:
      return ClientStateCase::leaving;
    case Kind::disconnected:
      return ClientStateCase::disconnected;
    case Kind::autoclosing:
      return ClientStateCase::autoclosing;
    case Kind::sessionEnded:
      return ClientStateCase::sessionEnded;
    case Kind::closed:
      return ClientStateCase::closed;
    case Kind::offline:
      return ClientStateCase::offline;
  }
  return ClientStateCase::initial;
}

bool showsOnlyFileTransfer(const std::optional<SessionModel>& session) {
  return session && session->windowViewMode == SessionWindowViewMode::onlyFileTrasfer;
}

}  // namespace orvanta
