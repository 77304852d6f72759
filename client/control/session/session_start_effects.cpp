// The effects that bring a session up or reset it: discovery, the start of the support stream, telling the
// agent how the start went, the start of streaming, branding, the retry prompt and the reset.
#include <cstdint>
#include <utility>

#include "client/backend/backend_service.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/control/reboot/reboot_os_utils_pkg.h"
#include "client/control/session/session_controller.h"
#include "client/control/session/session_effect_rules.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/text/internationalization_utility.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/events/streaming_events.h"
#include "client/transport/events/transport_events.h"
#include "client/notifications/notifications_events.h"

namespace orvanta {

namespace {

using F = SessionEffectsFeedbackEvent;

ApplicationLogger& sessionStartEffectsLogger() {
  return Logging::shared().logger();
}

constexpr std::string_view kConsentMessageKey = "ConsentMessage";
constexpr std::string_view kRetryConnectKey = "RetryConnect";

}  // namespace

void SessionController::initiateMeeting(const std::string& code) {
  auto service = backend();
  if (!service) {
    sessionStartEffectsLogger().error(kComponent, "No back-end service: the session cannot be discovered.");
    dispatchEvent(F{F::DidFailToInitiateSession{SessionModel::SessionInitiationFailureReason::other()}});
    return;
  }
  // Held weakly: a back end that keeps an unanswered completion must not keep the loop alive.
  service->initiateSupport(code, [weak = weakSelf<SessionController>()](
                                     std::optional<SessionInitiationData> data, BackendCallStatus status) {
    if (auto self = weak.lock())
      self->handleInitiateSupportResult(std::move(data), std::move(status));
  });
}

void SessionController::handleInitiateSupportResult(std::optional<SessionInitiationData> data,
                                                    BackendCallStatus status) {
  if (data && status.kind == BackendCallStatus::Kind::success) {
    if (const auto& consent = data->config.consent; consent && !consent->messages.empty()) {
      // The consent view shows "ConsentMessage" in the user's language, taken from the session's own texts.
      InternationalizationUtility::shared().overrideTranslation(std::string(kConsentMessageKey),
                                                                consent->messages, consent->defaultLocale);
    }
    dispatchEvent(F{F::DidInitiateSession{std::move(*data)}});
    return;
  }
  dispatchEvent(F{F::DidFailToInitiateSession{initiationFailureReason(status)}});
}

void SessionController::startMeeting(const std::string& code) {
  // The identifier is the code, known before the request goes out, so a failure still leaves it set.
  dispatchEventSync(F{F::DidUpdateSessionID{code}});
  const auto current = modelSnapshot();
  auto service = backend();
  if (!service) {
    sessionStartEffectsLogger().error(kComponent,
                                      "No back-end service: the support stream cannot be started.");
    dispatchEventSync(F{F::DidFailToJoinMeeting{std::string(kSupportStartFailedMessage)}});
    return;
  }
  service->startSupportMeeting(
      code, current ? current->connectionInfo : std::nullopt,
      current ? current->configuration.isRecordingOptOutConfirm : false,
      [weak = weakSelf<SessionController>()](std::optional<SupportData> data, BackendCallStatus status,
                                             std::optional<std::string> message) {
        if (auto self = weak.lock())
          self->handleStartSupportStreamResponse(std::move(data), std::move(status), std::move(message));
      });
}

void SessionController::handleStartSupportStreamResponse(std::optional<SupportData> data,
                                                         BackendCallStatus status,
                                                         std::optional<std::string> message) {
  if (status.kind == BackendCallStatus::Kind::success && data) {
    if (auto dispatch = eventDispatch())
      dispatch->sendAsync(TransportExternalEvent{
          TransportExternalEvent::ReceivedReconnectToken{data->hostAuthToken.value_or(std::string())}});
    // The description masks the host token.
    sessionStartEffectsLogger().debug(kComponent, "Init session response: " + data->description());
    dispatchEvent(F{F::DidDownloadSupportServerData{std::move(*data)}});
    return;
  }
  // Every other outcome, a success without data included, is a failed start the agent hears of; otherwise
  // the session would wait in joiningMeeting for ever.
  dispatchEventSync(F{F::DidFailToJoinMeeting{joinFailureMessage(status, message)}});
}

void SessionController::postSessionStart() {
  const auto current = modelSnapshot();
  if (current && current->sessionPin && sessionStartStopHandler_.get())
    rebootUtils().createSessionPlist(*current->sessionPin);
  sessionStartEffectsLogger().info(kComponent, "RPC: support session started with code: 200");
  auto registry = services();
  if (auto ipc = registry ? registry->interProcessCommunication() : nullptr)
    ipc->post(InterProcessMessageName::sessionStartCompletedStatus,
              InterProcessPayload{{"status", std::int64_t{200}}});
  auto storage = registry ? registry->storage() : nullptr;
  if (storage &&
      storage->sessionValue<bool>(sessionKey(), SessionStorageKey::clientPausedSession).value_or(false)) {
    // The session was paused before the client restarted: it stays paused.
    if (auto dispatch = eventDispatch()) {
      dispatch->sendAsync(StreamingExternalEvent{StreamingExternalEvent::PauseStreaming{}});
      dispatch->sendAsync(RemoteControlExternalEvent{RemoteControlExternalEvent::Pause{}});
    }
    dispatchEvent(F{F::DidPauseSession{}});
  }
}

void SessionController::postSessionStartFailure(const std::string& message) {
  sessionStartEffectsLogger().warning(kComponent,
                                      "RPC: support session start failed with code: 500. Reason: " + message);
  auto registry = services();
  if (auto ipc = registry ? registry->interProcessCommunication() : nullptr)
    ipc->post(InterProcessMessageName::sessionStartCompletedStatus,
              InterProcessPayload{{"status", std::int64_t{500}}, {"reason", message}});
}

void SessionController::startStreaming() {
  auto registry = services();
  auto storage = registry ? registry->storage() : nullptr;
  auto dispatch = eventDispatch();
  if (!dispatch)
    return;
  const std::string key = sessionKey();
  if (storage) {
    if (auto screen = storage->sessionValue<uint32_t>(key, SessionStorageKey::selectedStreamingScreen))
      dispatch->send(StreamingUserEvent{StreamingUserEvent::ScreenSelected{*screen}});
  }
  const bool paused =
      storage && storage->sessionValue<bool>(key, SessionStorageKey::clientPausedSession).value_or(false);
  dispatch->send(StreamingExternalEvent{StreamingExternalEvent::Start{!paused}});
}

void SessionController::updateThemeBranding(const SupportConfig& config) {
  auto update = brandingUpdate(config);
  if (!update)
    return;
  sessionStartEffectsLogger().info(kComponent, update->logLine);
  if (options_.applyBranding)
    options_.applyBranding(update->theme);
}

void SessionController::showRetrySession() {
  auto dispatch = eventDispatch();
  if (!dispatch)
    return;
  if (auto remoteControl = remoteControlModel(); remoteControl && remoteControl->privacyCurtainOn)
    dispatch->sendAsync(RemoteControlUserEvent{RemoteControlUserEvent::StopPrivacyCurtain{}});
  std::weak_ptr<EventDispatchService> weakDispatch = dispatch;
  dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::ConfirmYesNo{
      localized(kRetryConnectKey), NotificationsExternalEvent::NotificationType::information, true, "",
      [weakDispatch](bool yes) {
        if (yes)
          return;
        if (auto target = weakDispatch.lock())
          target->sendAsync(SessionExternalEvent{SessionExternalEvent::EndSession{}});
      }}});
}

void SessionController::dismissRetrySession() {
  if (auto dispatch = eventDispatch())
    dispatch->send(NotificationsExternalEvent{
        NotificationsExternalEvent::CancelPendingNotification{localized(kRetryConnectKey)}});
}

void SessionController::reset() {
  installStreamingObserver();
  // A reset ends whatever session there was: the display may sleep again.
  enableScreenSleep();
  if (auto dispatch = eventDispatch()) {
    dispatch->send(StreamingExternalEvent{StreamingExternalEvent::Reset{}});
    dispatch->sendAsync(TransportExternalEvent{TransportExternalEvent::Stop{}});
  }
}

}  // namespace orvanta
