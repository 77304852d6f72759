#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/control/client/client_reducer.h"
#include "client/framework/models/session_model.h"

namespace orvanta {

// What the client loop receives when the session model changes from `previous` to `next`, in order. Only the
// session state counts; equal states give nothing. The two questions are asked only when the answer matters:
// whether the network is connected (after a failed discovery) and whether consent was stored for the new
// model's session (when it is initiated).
struct SessionObserverContext {
  std::function<bool()> networkConnected;
  std::function<bool(const SessionModel& next)> consentStored;
};

// The message shown for a failed discovery: a text key to localise, or (`literal`) the server's own text;
// none: nothing is shown. `async` says whether it is sent without waiting.
struct DiscoveryFailureMessage {
  std::string text;
  bool literal = false;
  bool async = false;
  bool operator==(const DiscoveryFailureMessage&) const = default;
};
std::optional<DiscoveryFailureMessage> discoveryFailureMessage(
    const SessionModel::SessionInitiationFailureReason& reason);

std::vector<ClientEvent> clientEventsForSessionChange(const SessionModel& previous,
                                                      const SessionModel& next,
                                                      const SessionObserverContext& context);

}  // namespace orvanta
