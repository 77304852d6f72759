#include "client/control/session/session_controller.h"

#include <mutex>
#include <utility>
#include <variant>

#include "client/backend/backend_service.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/control/reboot/reboot_os_utils_pkg.h"
#include "client/control/session/session_pending_starts.h"
#include "client/control/session/session_permission_intake.h"
#include "client/framework/loop/loop_description.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/storage_service.h"
#include "client/logging/applogger/logger_delegate.h"
#include "client/logging/logging.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_requests_channel.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/channels/transport_services.h"
#include "client/transport/channels/viewers_channel.h"

namespace orvanta {

namespace {

using F = SessionEffectsFeedbackEvent;
using E = SessionEffect;

ApplicationLogger& sessionControllerLogger() {
  return Logging::shared().logger();
}

// The session's channel of class T, or null: the user's answers, a viewer joining and the end can all come
// after the end of the session dropped the channels.
template <NamedChannel T>
std::shared_ptr<T> sessionChannel(const std::shared_ptr<Services>& registry) {
  auto communication = registry ? registry->communication() : nullptr;
  return communication ? communication->findChannel<T>(SessionController::kComponent) : nullptr;
}

}  // namespace

// The logger's "Session Status" output. It holds the controller weakly, so the logger (which outlives every
// loop) never keeps the controller alive; once the controller is gone the output drops every entry.
class SessionController::StatusOutput final : public LoggerOutputDelegate {
 public:
  explicit StatusOutput(std::weak_ptr<SessionController> controller) : controller_(std::move(controller)) {}

  // Only the brief log lines; asking for another level changes nothing.
  LoggerVerbosity verbosity() const override { return LoggerVerbosity::status; }
  void setVerbosity(LoggerVerbosity) override {}
  LoggingCadence cadence() const override { return LoggingCadence::immediate; }

  void callback(const LogEntry& entry) override {
    if (auto controller = controller_.lock())
      controller->receiveLogEntry(entry);
  }

 private:
  const std::weak_ptr<SessionController> controller_;
};

SessionController::SessionController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key, &reduceSession),
      options_(std::move(options)),
      scheduler_(options_.scheduler ? options_.scheduler : Scheduler::system()),
      pendingStarts_(std::make_shared<PendingStarts>()) {}

std::shared_ptr<EventDispatchService> SessionController::eventDispatch() const {
  if (options_.eventDispatch)
    return options_.eventDispatch;
  auto registry = services();
  auto controllers = registry ? registry->controller() : nullptr;
  return controllers ? controllers->eventDispatch() : nullptr;
}

std::shared_ptr<BackendService> SessionController::backend() const {
  if (options_.backend)
    return options_.backend;
  auto registry = services();
  auto transport = registry ? registry->transport() : nullptr;
  return transport ? transport->backend() : nullptr;
}

const RebootOSUtilsPKG& SessionController::rebootUtils() const {
  return options_.rebootUtils ? *options_.rebootUtils : RebootOSUtilsPKG::shared();
}

std::shared_ptr<PermissionGrantsChannel> SessionController::permissionGrantsChannel() const {
  return sessionChannel<PermissionGrantsChannel>(services());
}

std::shared_ptr<PrivacyCurtainChannel> SessionController::privacyCurtainChannelForAnswers() const {
  return sessionChannel<PrivacyCurtainChannel>(services());
}

std::shared_ptr<StateChannel> SessionController::stateChannel() const {
  return sessionChannel<StateChannel>(services());
}

std::shared_ptr<HostCommandsChannel> SessionController::hostCommandsChannel() const {
  return sessionChannel<HostCommandsChannel>(services());
}

std::string SessionController::sessionKey() const {
  const auto current = modelSnapshot();
  return current && current->sessionID ? *current->sessionID : std::string();
}

std::optional<RemoteControlModel> SessionController::remoteControlModel() const {
  auto registry = services();
  auto dataModel = registry ? registry->dataModel() : nullptr;
  return dataModel ? dataModel->model<RemoteControlModel>() : std::nullopt;
}

std::optional<LaserPointerModel> SessionController::laserPointerModel() const {
  auto registry = services();
  auto dataModel = registry ? registry->dataModel() : nullptr;
  return dataModel ? dataModel->model<LaserPointerModel>() : std::nullopt;
}

void SessionController::start() {
  const auto self = weakSelf<SessionController>();
  auto services = options_.services.lock();
  if (auto communication = services ? services->communication() : nullptr) {
    communication->channel<PrivacyCurtainChannel>()->setPermissionsDelegate(self);
    communication->channel<PermissionRequestsChannel>()->setDelegate(self);
    communication->channel<PermissionGrantsChannel>()->setDelegate(self);
    communication->channel<ViewersChannel>()->setDelegate(self);
  } else {
    sessionControllerLogger().error(kComponent,
                                    "No communication service: the session's channels are not connected.");
  }
  installStreamingObserver();
  sessionControllerLogger().addDelegate(std::string(kStatusOutputName), std::make_shared<StatusOutput>(self));
}

void SessionController::stop() {
  saveStatusMessages();
  enhancedLoggingStateObservers_.clear();
  streamingObservers_.clear();
  stateObservers_.clear();
  replaceRecorderStopTimer(TimerHandle());
  privacyCurtainChannel_.set(nullptr);
  sessionStartStopHandler_.set(nullptr);
  ControllerWithEventHandlers::stop();
}

void SessionController::installStreamingObserver() {
  streamingObservers_.clear();
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->modelPublisher<StreamingModel>() : std::nullopt;
  if (!publisher) {
    sessionControllerLogger().warning(kComponent,
                                      "No streaming model: the session will not follow the stream's state.");
    return;
  }
  using StreamingState = StreamingModel::StreamingState;
  publisher->map([](const StreamingModel& model) { return model.state; })
      .removeDuplicates()
      .sink([weak = weakSelf<SessionController>()](const StreamingState& state) {
        auto self = weak.lock();
        if (!self)
          return;
        switch (state.kind) {
          case StreamingState::Kind::active:
            self->dispatchEvent(F{F::DidStartSession{}});
            return;
          case StreamingState::Kind::stopped:
            self->dispatchEvent(F{F::DidStopStreaming{}});
            return;
          case StreamingState::Kind::initial:
          case StreamingState::Kind::stopping:
          case StreamingState::Kind::starting:
            return;
          case StreamingState::Kind::pausing:
          case StreamingState::Kind::resuming:
          case StreamingState::Kind::paused:
          case StreamingState::Kind::failed:
            // The session does not follow these; the line shows in a debug log that they came.
            sessionControllerLogger().debug(
                kComponent, "Unhandled state in streamingObserver.streamingModel.state: " +
                                StreamingModel::caseName(state.kind) +
                                (state.kind == StreamingState::Kind::failed ? "(" + state.reason + ")" : ""));
            return;
        }
      })
      .store(streamingObservers_);
}

void SessionController::receiveLogEntry(const LogEntry& entry) {
  if (entry.verbosity != LoggerVerbosity::status)
    return;
  dispatchEvent(F{F::DidReceiveStatusMessage{timestampedMessage(entry)}});
}

void SessionController::didRequestUpdateViewers(std::vector<Viewer> viewers) {
  dispatchEventSync(F{F::DidRequestUpdateViewers{std::move(viewers)}});
}

void SessionController::didRequestAddViewer(Viewer viewer) {
  dispatchEvent(F{F::DidRequestAddViewer{std::move(viewer)}});
}

void SessionController::didRequestRemoveViewer(std::string identifier) {
  dispatchEventSync(F{F::DidRequestRemoveViewer{std::move(identifier)}});
}

void SessionController::didApprovePermissionRequest(PermissionRequest request) {
  // The service relays grants; only one the user approved is applied.
  if (!grantApprovedByUser(request))
    return;
  dispatchEventSync(F{F::DidApprovePermissionRequest{std::move(request)}});
}

void SessionController::approvedRequestRemoved(std::string identifier) {
  dispatchEventSync(
      SessionExternalEvent{SessionExternalEvent::ApprovedRequestRemoved{std::move(identifier)}});
}

void SessionController::handlePermissionRequested(PermissionRequest request) {
  dispatchEventSync(permissionIntakeEvent(model(), request));
}

void SessionController::permissionRequestRemoved(std::string connectionId,
                                                 std::optional<PermissionPrivilege> privilege) {
  dispatchEventSync(SessionExternalEvent{
      SessionExternalEvent::PermissionRequestRemoved{std::move(connectionId), privilege}});
}

EffectRouter<SessionEffect> SessionController::effectRouter() {
  // Every one of the effects has its handler here.
  EffectRouter<SessionEffect> router;

  const auto weak = weakSelf<SessionController>();
  // Every handler runs on the loop's thread; one that finds the controller gone does nothing.
  const auto with = [weak](auto action) {
    return [weak, action](const auto&... effect) {
      if (auto self = weak.lock())
        action(*self, effect...);
    };
  };
  using S = SessionController;
  using P = PermissionPrivilege;

  // The start of a session.
  router.on<E::InitateMeeting>(with([](S& c, const E::InitateMeeting& e) { c.initiateMeeting(e.code); }));
  router.on<E::StartMeeting>(with([](S& c, const E::StartMeeting& e) { c.startMeeting(e.code); }));
  router.on<E::PostSessionStart>(with([](S& c, const auto&...) { c.postSessionStart(); }));
  router.on<E::PostSessionStartFailure>(
      with([](S& c, const E::PostSessionStartFailure& e) { c.postSessionStartFailure(e.message); }));
  router.on<E::StartStreaming>(with([](S& c, const auto&...) { c.startStreaming(); }));
  router.on<E::UpdateThemeBranding>(
      with([](S& c, const E::UpdateThemeBranding& e) { c.updateThemeBranding(e.config); }));
  router.on<E::ShowRetrySession>(with([](S& c, const auto&...) { c.showRetrySession(); }));
  router.on<E::DismissRetrySession>(with([](S& c, const auto&...) { c.dismissRetrySession(); }));
  router.on<E::ReportStatus>([](const E::ReportStatus& effect) { logBrief(effect.event); });
  router.on<E::Reset>(with([](S& c, const auto&...) { c.reset(); }));

  // Permissions and viewers.
  router.on<E::NotifyUserWithPermissionRequest>(with([](S& c, const E::NotifyUserWithPermissionRequest& e) {
    c.notifyUserWithPermissionRequest(e.request);
  }));
  router.on<E::ApprovePermissionRequest>(
      with([](S& c, const E::ApprovePermissionRequest& e) { c.approvePermissionRequest(e.request); }));
  router.on<E::RejectPermissionRequest>(
      with([](S& c, const E::RejectPermissionRequest& e) { c.rejectPermissionRequest(e.request); }));
  router.on<E::RemovePermissionRequest>(
      with([](S& c, const E::RemovePermissionRequest& e) { c.removePermissionRequest(e.id, e.privilege); }));
  router.on<E::CancelApprovedPermissionRequest>(with([](S& c, const E::CancelApprovedPermissionRequest& e) {
    c.cancelApprovedPermissionRequest(e.id, e.privilege);
  }));
  router.on<E::StartFeatureIfPermissionApproved>(with([](S& c, const E::StartFeatureIfPermissionApproved& e) {
    c.startFeatureIfPermissionApproved(e.request);
  }));
  router.on<E::StartRemoteControlIfAgentJoined>(with([](S& c, const E::StartRemoteControlIfAgentJoined& e) {
    c.startFeatureIfHolderJoined(P::remotecontrol, e.viewerId);
  }));
  router.on<E::StopRemoteControlIfAgentLeft>(with([](S& c, const E::StopRemoteControlIfAgentLeft& e) {
    c.stopFeatureIfHolderLeft(P::remotecontrol, e.viewerId);
  }));
  router.on<E::StartLaserPointerIfAgentJoined>(with([](S& c, const E::StartLaserPointerIfAgentJoined& e) {
    c.startFeatureIfHolderJoined(P::laserpointer, e.viewerId);
  }));
  router.on<E::StopLaserPointerIfAgentLeft>(with([](S& c, const E::StopLaserPointerIfAgentLeft& e) {
    c.stopFeatureIfHolderLeft(P::laserpointer, e.viewerId);
  }));
  router.on<E::CheckFeaturesIfViewersUpdated>(with(
      [](S& c, const E::CheckFeaturesIfViewersUpdated& e) { c.checkFeaturesIfViewersUpdated(e.viewers); }));
  router.on<E::FetchPermissionsWhenViewerJoined>(with([](S& c, const E::FetchPermissionsWhenViewerJoined& e) {
    c.fetchPermissionsWhenViewerJoined(e.viewerId);
  }));
  router.on<E::RevokePermissionsAndStopRemoteControl>(
      with([](S& c, const auto&...) { c.revokePermissionsAndStop(P::remotecontrol); }));
  router.on<E::RevokePermissionsAndStopLaserPointer>(
      with([](S& c, const auto&...) { c.revokePermissionsAndStop(P::laserpointer); }));

  // Pause, resume, end and housekeeping.
  router.on<E::PauseSession>(with([](S& c, const auto&...) { c.pauseOrResumeSession(true); }));
  router.on<E::ResumeSession>(with([](S& c, const auto&...) { c.pauseOrResumeSession(false); }));
  router.on<E::PauseRemoteControl>(with([](S& c, const auto&...) {
    if (auto dispatch = c.eventDispatch())
      dispatch->sendAsync(RemoteControlExternalEvent{RemoteControlExternalEvent::Pause{}});
  }));
  router.on<E::ResumeRemoteControl>(with([](S& c, const auto&...) {
    if (auto dispatch = c.eventDispatch())
      dispatch->sendAsync(RemoteControlExternalEvent{RemoteControlExternalEvent::Resume{}});
  }));
  router.on<E::EndMeeting>(with([](S& c, const auto&...) { c.endOrLeaveMeeting(true); }));
  router.on<E::LeaveMeeting>(with([](S& c, const auto&...) { c.endOrLeaveMeeting(false); }));
  router.on<E::EndSession>(with([](S& c, const auto&...) { c.endSession(); }));
  router.on<E::SaveStatusMessages>(with([](S& c, const auto&...) { c.saveStatusMessages(); }));
  router.on<E::LoadStatusMessages>(with([](S& c, const auto&...) { c.loadStatusMessages(); }));
  router.on<E::DisableScreenSleep>(with([](S& c, const auto&...) { c.disableScreenSleep(); }));
  router.on<E::EnableScreenSleep>(with([](S& c, const auto&...) { c.enableScreenSleep(); }));
  // Deliberately nothing: the choice is applied when the recording is closed.
  router.on<E::ApplyRecordingStorageChoice>([] {});
  return router;
}

}  // namespace orvanta
