#pragma once

#include "client/collaboration/events/chat_info_model.h"
#include "client/collaboration/events/chat_model.h"
#include "client/collaboration/events/enhanced_logging_events.h"
#include "client/collaboration/events/enhanced_logging_model.h"
#include "client/collaboration/events/laser_pointer_events.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/commandagent/events/ai_agent_model.h"
#include "client/control/events/application_events.h"
#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/filetransfer/events/file_transfer_events.h"
#include "client/filetransfer/events/file_transfer_model.h"
#include "client/framework/controllers/placeholder_controller.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/metrics_external_event.h"
#include "client/framework/models/metrics_model.h"
#include "client/framework/models/state_model.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/events/streaming_events.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/events/transport_events.h"
#include "client/transport/events/transport_model.h"
#include "client/ui/dialogs/events/notifications_events.h"
#include "client/ui/dialogs/events/notifications_model.h"

// The feature loops that are not built yet, as placeholder loops over their real model and event types (the
// event kinds whose cases are not known yet take the empty placeholder events). Each is replaced by its real
// controller in the controller factory when its feature is built.
namespace orvanta {

using PlaceholderFileTransferController =
    PlaceholderController<FileTransferModel, NoUserEvent, NoEffectsFeedbackEvent, FileTransferExternalEvent>;
using PlaceholderStreamingController =
    PlaceholderController<StreamingModel, StreamingUserEvent, NoEffectsFeedbackEvent, StreamingExternalEvent>;
using PlaceholderRemoteControlController = PlaceholderController<RemoteControlModel,
                                                                 RemoteControlUserEvent,
                                                                 NoEffectsFeedbackEvent,
                                                                 RemoteControlExternalEvent>;

}  // namespace orvanta
