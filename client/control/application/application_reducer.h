#pragma once

#include "client/control/events/application_events.h"
#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"
#include "client/framework/models/application_model.h"

namespace orvanta {

using ApplicationEvent =
    ControllerEvent<ApplicationUserEvent, ApplicationEffectsFeedbackEvent, ApplicationExternalEvent>;
using ApplicationUpdate = UpdateResult<ApplicationModel, ApplicationEffect>;

// Everything the application loop decides from its model and an event: the next model and the effects to run.
ApplicationUpdate reduceApplication(const ApplicationModel& model, const ApplicationEvent& event);

}  // namespace orvanta
