#pragma once

#include "client/collaboration/chat_info_model.h"
#include "client/collaboration/chat_model.h"
#include "client/collaboration/enhanced_logging_events.h"
#include "client/collaboration/enhanced_logging_model.h"
#include "client/collaboration/laser_pointer_events.h"
#include "client/collaboration/laser_pointer_model.h"
#include "client/commandagent/ai_agent_model.h"
#include "client/control/application_events.h"
#include "client/control/client_events.h"
#include "client/control/client_model.h"
#include "client/filetransfer/file_transfer_events.h"
#include "client/filetransfer/file_transfer_model.h"
#include "client/framework/controllers/placeholder_controller.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/metrics_external_event.h"
#include "client/framework/models/metrics_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/state_model.h"
#include "client/media/remote_control_events.h"
#include "client/media/remote_control_model.h"
#include "client/media/streaming_events.h"
#include "client/media/streaming_model.h"
#include "client/transport/transport_events.h"
#include "client/transport/transport_model.h"
#include "client/ui/dialogs/notifications_events.h"
#include "client/ui/dialogs/notifications_model.h"

// The feature loops that are not built yet, as placeholder loops over their real model and event types (the
// event kinds whose cases are not known yet take the empty placeholder events). Each is replaced by its real
// controller in the controller factory when its feature is built.
namespace orvanta {

using PlaceholderFileTransferController =
    PlaceholderController<FileTransferModel, NoUserEvent, NoEffectsFeedbackEvent, FileTransferExternalEvent>;
using PlaceholderStreamingController =
    PlaceholderController<StreamingModel, StreamingUserEvent, NoEffectsFeedbackEvent, StreamingExternalEvent>;
using PlaceholderTransportController =
    PlaceholderController<TransportModel, NoUserEvent, NoEffectsFeedbackEvent, TransportExternalEvent>;
using PlaceholderRemoteControlController = PlaceholderController<RemoteControlModel,
                                                                 RemoteControlUserEvent,
                                                                 NoEffectsFeedbackEvent,
                                                                 RemoteControlExternalEvent>;
using PlaceholderLaserPointerController =
    PlaceholderController<LaserPointerModel, NoUserEvent, NoEffectsFeedbackEvent, LaserPointerExternalEvent>;
using PlaceholderSessionController =
    PlaceholderController<SessionModel, NoUserEvent, NoEffectsFeedbackEvent, NoExternalEvent>;
using PlaceholderChatInfoController =
    PlaceholderController<ChatInfoModel, NoUserEvent, NoEffectsFeedbackEvent, NoExternalEvent>;
using PlaceholderChatController =
    PlaceholderController<ChatModel, NoUserEvent, NoEffectsFeedbackEvent, NoExternalEvent>;
using PlaceholderClientController =
    PlaceholderController<ClientModel, NoUserEvent, NoEffectsFeedbackEvent, ClientExternalEvent>;
using PlaceholderNotificationsController = PlaceholderController<NotificationsModel,
                                                                 NoUserEvent,
                                                                 NoEffectsFeedbackEvent,
                                                                 NotificationsExternalEvent>;
using PlaceholderStateController =
    PlaceholderController<StateModel, NoUserEvent, NoEffectsFeedbackEvent, NoExternalEvent>;
using PlaceholderAppController =
    PlaceholderController<ApplicationModel, NoUserEvent, NoEffectsFeedbackEvent, ApplicationExternalEvent>;
using PlaceholderEnhancedLoggingController = PlaceholderController<EnhancedLoggingModel,
                                                                   NoUserEvent,
                                                                   NoEffectsFeedbackEvent,
                                                                   EnhancedLoggingExternalEvent>;
using PlaceholderAIAgentController =
    PlaceholderController<AIAgentModel, NoUserEvent, NoEffectsFeedbackEvent, NoExternalEvent>;
using PlaceholderMetricsController =
    PlaceholderController<MetricsModel, NoUserEvent, NoEffectsFeedbackEvent, MetricsExternalEvent>;

}  // namespace orvanta
