#pragma once

#include "client/commandagent/events/ai_agent_events.h"
#include "client/commandagent/events/ai_agent_model.h"
#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"
#include "client/framework/models/session_model.h"

namespace orvanta {

using AIAgentEvent = ControllerEvent<AIAgentUserEvent, AIAgentEffectsFeedbackEvent, AIAgentExternalEvent>;
using AIAgentUpdate = UpdateResult<AIAgentModel, AIAgentEffect>;

// Whether the session lets the technician run commands: a support configuration with the "ai_agent" feature
// on, while the session is joined (joined, pausing, paused, resuming, started, and leaving, which keeps the
// agent on until the session stops). Before the join, after a failed start and from stopping on it is off.
bool aiAgentFeatureOn(const SessionModel& session);

// The loop's transitions. Command updates that arrive while the agent is off (a cancelled command still
// finishing) change nothing and start nothing.
AIAgentUpdate reduceAIAgent(const AIAgentModel& model, const AIAgentEvent& event);

}  // namespace orvanta
