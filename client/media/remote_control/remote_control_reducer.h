#pragma once

#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"

namespace orvanta {

using RemoteControlEvent =
    ControllerEvent<RemoteControlUserEvent, RemoteControlEffectsFeedbackEvent, RemoteControlExternalEvent>;
using RemoteControlUpdate = UpdateResult<RemoteControlModel, RemoteControlEffect>;

// What the reducer reads of the controller besides the model.
struct RemoteControlReduceContext {
  // True for 1.0 s after the technician sent the curtain's own dismissal keys: the local dismissal is then
  // taken for the echo of the injected keys and ignored.
  bool dismissComboPressedByAgent = false;
  // How long an interruption lasts, in seconds.
  double interruptDelay = 3.0;
};

// Everything the remote-control loop decides from its model and one event.
RemoteControlUpdate reduceRemoteControl(const RemoteControlModel& model,
                                        const RemoteControlEvent& event,
                                        const RemoteControlReduceContext& context);

}  // namespace orvanta
