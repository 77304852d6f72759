#include "client/control/session/session_controller.h"

#include <utility>
#include <variant>

#include "client/control/session/session_permission_intake.h"
#include "client/framework/loop/loop_description.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/storage_service.h"
#include "client/logging/applogger/logger_delegate.h"
#include "client/logging/logging.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_requests_channel.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/viewers_channel.h"
#include "client/transport/communication_service.h"

namespace orvanta {

namespace {

using F = SessionEffectsFeedbackEvent;
using E = SessionEffect;

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

// Gives every effect case the same handler; the cases carried out here replace it afterwards.
template <typename Handler, typename... Cases>
void routeEveryCase(EffectRouter<SessionEffect>& router, const Handler& handler, std::variant<Cases...>*) {
  (router.on<Cases>([handler](const Cases& effect) { handler(SessionEffect{effect}); }), ...);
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
    : ControllerWithEventHandlers(key, &reduceSession), options_(std::move(options)) {}

void SessionController::start() {
  const auto self = weakSelf<SessionController>();
  auto services = options_.services.lock();
  if (auto communication = services ? services->communication() : nullptr) {
    communication->channel<PrivacyCurtainChannel>()->setPermissionsDelegate(self);
    communication->channel<PermissionRequestsChannel>()->setDelegate(self);
    communication->channel<PermissionGrantsChannel>()->setDelegate(self);
    communication->channel<ViewersChannel>()->setDelegate(self);
  } else {
    logger().error(kComponent, "No communication service: the session's channels are not connected.");
  }
  installStreamingObserver();
  logger().addDelegate(std::string(kStatusOutputName), std::make_shared<StatusOutput>(self));
}

void SessionController::stop() {
  saveStatusMessages();
  enhancedLoggingStateObservers_.clear();
  streamingObservers_.clear();
  stateObservers_.clear();
  privacyCurtainChannel_.set(nullptr);
  ControllerWithEventHandlers::stop();
}

void SessionController::installStreamingObserver() {
  streamingObservers_.clear();
  auto services = options_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->modelPublisher<StreamingModel>() : std::nullopt;
  if (!publisher) {
    logger().warning(kComponent, "No streaming model: the session will not follow the stream's state.");
    return;
  }
  using StreamingKind = StreamingModel::StreamingState::Kind;
  publisher->map([](const StreamingModel& model) { return model.state.kind; })
      .removeDuplicates()
      .sink([weak = weakSelf<SessionController>()](StreamingKind kind) {
        auto self = weak.lock();
        if (!self)
          return;
        if (kind == StreamingKind::active)
          self->dispatchEvent(F{F::DidStartSession{}});
        else if (kind == StreamingKind::stopped)
          self->dispatchEvent(F{F::DidStopStreaming{}});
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

void SessionController::saveStatusMessages() {
  const auto current = modelSnapshot();
  if (!current || current->statusMessages.empty())
    return;
  if (!current->sessionID) {
    logger().warning(kComponent, "Unable to store status messages in session storage.");
    return;
  }
  auto services = options_.services.lock();
  auto storage = services ? services->storage() : nullptr;
  if (!storage)
    return;
  storage->setSessionValue(*current->sessionID, SessionStorageKey::statusMessages, current->statusMessages);
}

void SessionController::loadStatusMessages() {
  const auto current = modelSnapshot();
  if (!current || !current->sessionID)
    return;
  auto services = options_.services.lock();
  auto storage = services ? services->storage() : nullptr;
  if (!storage)
    return;
  const auto lines =
      storage->sessionValue<std::vector<std::string>>(*current->sessionID, SessionStorageKey::statusMessages);
  if (!lines)
    return;
  for (const auto& line : *lines)
    dispatchEvent(F{F::DidReceiveStatusMessage{line}});
}

void SessionController::reportNotBuilt(const SessionEffect& effect) {
  logger().info(kComponent, describeLoopValue(effect) + " is not carried out yet.");
}

EffectRouter<SessionEffect> SessionController::effectRouter() {
  EffectRouter<SessionEffect> router;
  routeEveryCase(router, &SessionController::reportNotBuilt,
                 static_cast<decltype(SessionEffect::value)*>(nullptr));

  const auto weak = weakSelf<SessionController>();
  router.on<E::ReportStatus>([](const E::ReportStatus& effect) { logBrief(effect.event); });
  router.on<E::SaveStatusMessages>([weak] {
    if (auto self = weak.lock())
      self->saveStatusMessages();
  });
  router.on<E::LoadStatusMessages>([weak] {
    if (auto self = weak.lock())
      self->loadStatusMessages();
  });
  // Deliberately nothing: the choice is applied when the recording is closed.
  router.on<E::ApplyRecordingStorageChoice>([] {});
  return router;
}

}  // namespace orvanta
