#pragma once

#include "agent/service/tarsel_client_model.h"
#include "agent/service/tarsel_socket_service.h"
#include "client/ipc/inter_process_payload.h"

namespace tarsel {

// What the agent loop hands to the support-client side of the agent: session requests, the poll of the
// support client, the power holds of a connected agent, session recovery and the support client's state
// messages. The loop calls it from its own thread, except `handleInitializeSession` (socket handler queue)
// and the two messages (the inter-process service's queue).
class TarselSupportSession {
 public:
  virtual ~TarselSupportSession() = default;

  virtual void startMonitoring() = 0;
  virtual void stopMonitoring() = 0;
  virtual void releasePowerAssertions() = 0;
  // The action "initialize-session" with its "data".
  virtual void handleInitializeSession(const Json& payload) = 0;
  // Every new `supportAppState` of the published model, consecutive duplicates removed.
  virtual void supportAppStateChanged(TarselClientModel::SupportAppStatus state) = 0;
  virtual void handleSessionStateResponse(const orvanta::InterProcessPayload& payload) = 0;
  virtual void handleSessionEnded(const orvanta::InterProcessPayload& payload) = 0;
};

}  // namespace tarsel
