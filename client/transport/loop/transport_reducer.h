#pragma once

#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"
#include "client/transport/events/transport_events.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

using TransportLoopEvent =
    ControllerEvent<TransportUserEvent, TransportEffectsFeedbackEvent, TransportExternalEvent>;
using TransportUpdate = UpdateResult<TransportModel, TransportEffect>;

// Everything the transport loop does with an event, decided from the model and the event alone.
//
// An unrecoverable WebRTC failure switches to tiles in the same update: the fallback's effects (tiles, its
// status line, the server's notice with the failure as reason) come before the disconnects, because an event
// an effect handler feeds back would only run after every effect of this one.
TransportUpdate reduceTransport(const TransportModel& model, const TransportLoopEvent& event);

// What a WebRTC state change asks of the loop, given the restarts since WebRTC last connected.
struct WebrtcStateDecision {
  enum class Action { none, restart, fallBackToTiles };
  Action action = Action::none;
  int attempts = 0;  // the restart count afterwards
  bool operator==(const WebrtcStateDecision&) const = default;
};
inline constexpr int kMaxWebrtcReconnectAttempts = 1;
WebrtcStateDecision decideWebrtcStateChange(const TransportModel& model,
                                            int attempts,
                                            int maxAttempts = kMaxWebrtcReconnectAttempts);

// The failover reason the server is told for a transport change; none for the first choice of transport.
std::optional<std::string> failoverReasonText(const TransportChangeReason& reason);

}  // namespace orvanta
