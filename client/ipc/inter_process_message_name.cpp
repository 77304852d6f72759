#include "client/ipc/inter_process_message_name.h"

#include "base/raw_values.h"

namespace orvanta {

std::string_view rawValue(InterProcessMessageName name) {
  return rawValueIn(kInterProcessMessageNames, name);
}

std::optional<InterProcessMessageName> interProcessMessageNameFromRaw(std::string_view raw) {
  return caseFromRawValue<InterProcessMessageName>(kInterProcessMessageNames, raw);
}

bool isSentByAgent(InterProcessMessageName name) {
  switch (name) {
    case InterProcessMessageName::sessionStateRequest:
    case InterProcessMessageName::sessionStartRequest:
    case InterProcessMessageName::endSessionRequest:
    case InterProcessMessageName::hideUIRequest:
    case InterProcessMessageName::showUIRequest:
    case InterProcessMessageName::showFileTransferWindowRequest:
      return true;
    case InterProcessMessageName::sessionStateResponse:
    case InterProcessMessageName::sessionStartCompletedStatus:
    case InterProcessMessageName::sessionEnded:
    case InterProcessMessageName::pkgUIModeRequest:
    case InterProcessMessageName::userClosedMainWindow:
      return false;
  }
  return false;
}

}  // namespace orvanta
