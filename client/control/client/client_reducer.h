#pragma once

#include <optional>
#include <string>

#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"

namespace orvanta {

using ClientEvent = ControllerEvent<ClientUserEvent, ClientEffectsFeedbackEvent, ClientExternalEvent>;
using ClientUpdate = UpdateResult<ClientModel, ClientEffect>;

// The client loop's three reducers: model and event in, next model and effects out, nothing else touched.
// `retrySession` is the one event that needs more than the model: the session model's identifier, passed in
// by the caller (none: the session has no identifier).
ClientUpdate reduceClientUserEvent(const ClientModel& model, const ClientUserEvent& event);
ClientUpdate reduceClientExternalEvent(const ClientModel& model,
                                       const ClientExternalEvent& event,
                                       const std::optional<std::string>& sessionID);
ClientUpdate reduceClientFeedbackEvent(const ClientModel& model, const ClientEffectsFeedbackEvent& event);

// Hands the event to the reducer of its kind.
ClientUpdate reduceClient(const ClientModel& model,
                          const ClientEvent& event,
                          const std::optional<std::string>& sessionID = std::nullopt);

// The countdown after a session ends while consent is awaited, and after a failed discovery that ends the
// client.
inline constexpr int authorizationTimeoutAutoCloseDuration = 10;

}  // namespace orvanta
