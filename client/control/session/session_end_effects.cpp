// Pausing and resuming with the server, ending or leaving a session, its local end, the status lines and the
// display-awake hold.
#include <algorithm>
#include <atomic>
#include <utility>

#include "client/collaboration/events/enhanced_logging_events.h"
#include "client/collaboration/events/enhanced_logging_model.h"
#include "client/control/reboot/reboot_os_utils_pkg.h"
#include "client/control/session/session_controller.h"
#include "client/control/session/session_effect_rules.h"
#include "client/filetransfer/events/file_transfer_events.h"
#include "client/framework/models/session_storage_key.h"
#include "client/framework/models/state_model.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/storage_service.h"
#include "client/logging/logging.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/streaming_events.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/events/transport_events.h"
#include "client/notifications/notifications_events.h"

namespace orvanta {

namespace {

using F = SessionEffectsFeedbackEvent;
using ELState = EnhancedLoggingModel::EnhancedLoggingState;

ApplicationLogger& sessionEndEffectsLogger() {
  return Logging::shared().logger();
}

}  // namespace

void SessionController::pauseOrResumeSession(bool pause) {
  auto state = stateChannel();
  if (!state) {
    sessionEndEffectsLogger().warning(kComponent,
                                      "No state channel: the session cannot be paused or resumed.");
    return;
  }
  // The server's acknowledgement starts the wait for the shared state to say the stream is (un)paused; only
  // then do streaming and remote control follow.
  auto completion = [weak = weakSelf<SessionController>(), pause](bool acknowledged) {
    auto self = weak.lock();
    if (!self)
      return;
    if (!acknowledged) {
      sessionEndEffectsLogger().warning(
          kComponent, pause ? "Server did not send acknowledge callback when pausing stream"
                            : "Server did not send acknowledge callback when resuming stream");
      return;
    }
    self->stateObservers_.clear();
    auto registry = self->services();
    auto dataModel = registry ? registry->dataModel() : nullptr;
    auto publisher = dataModel ? dataModel->modelPublisher<StateModel>() : std::nullopt;
    if (!publisher) {
      sessionEndEffectsLogger().warning(
          kComponent, "No state model: the session does not follow the server's pause state.");
      return;
    }
    publisher->map([](const StateModel& model) { return model.streamPaused; })
        .removeDuplicates()
        .sink([weak, pause](bool paused) {
          auto self = weak.lock();
          if (!self || paused != pause)
            return;
          auto registry = self->services();
          if (auto storage = registry ? registry->storage() : nullptr)
            storage->setSessionValue(self->sessionKey(), SessionStorageKey::clientPausedSession, pause);
          auto dispatch = self->eventDispatch();
          if (dispatch)
            dispatch->sendAsync(pause ? StreamingExternalEvent{StreamingExternalEvent::PauseStreaming{}}
                                      : StreamingExternalEvent{StreamingExternalEvent::ResumeStreaming{}});
          self->dispatchEventSync(pause ? F{F::DidPauseSession{}} : F{F::DidResumeSession{}});
          if (dispatch)
            dispatch->sendAsync(pause ? RemoteControlExternalEvent{RemoteControlExternalEvent::Pause{}}
                                      : RemoteControlExternalEvent{RemoteControlExternalEvent::Resume{}});
        })
        .store(self->stateObservers_);
  };
  if (pause)
    state->sendStreamPausedState(std::move(completion));
  else
    state->sendStreamState(std::move(completion));
}

void SessionController::replaceRecorderStopTimer(TimerHandle timer) {
  TimerHandle previous;
  {
    std::lock_guard lock(recorderTimerLock_);
    previous = std::exchange(recorderStopTimer_, std::move(timer));
  }
  previous.cancel();
}

void SessionController::endOrLeaveMeeting(bool endForEverybody) {
  // Whatever follows, the session is over for this display.
  enableScreenSleep();
  auto registry = services();
  auto dataModel = registry ? registry->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->modelPublisher<EnhancedLoggingModel>() : std::nullopt;
  // The transport stops once the recorder link says recording stopped, or after the time limit: the first
  // of the two finishes the wait.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  const auto weak = weakSelf<SessionController>();
  if (publisher) {
    publisher->dropFirst()
        .sink([weak, finished, endForEverybody](const EnhancedLoggingModel& model) {
          if (model.state != ELState::stopped || finished->exchange(true))
            return;
          if (auto self = weak.lock())
            self->finishEndOrLeave(endForEverybody);
        })
        .store(enhancedLoggingStateObservers_);
    replaceRecorderStopTimer(scheduler_->schedule(kRecorderStopTimeout, [weak, finished, endForEverybody] {
      if (finished->exchange(true))
        return;
      sessionEndEffectsLogger().warning(
          kComponent,
          "The recorder link did not report that recording stopped; stopping the transport anyway.");
      if (auto self = weak.lock())
        self->finishEndOrLeave(endForEverybody);
    }));
  }
  if (auto dispatch = eventDispatch()) {
    dispatch->send(StreamingExternalEvent{StreamingExternalEvent::StopStreaming{}});
    dispatch->sendAsync(EnhancedLoggingExternalEvent{EnhancedLoggingExternalEvent::Stop{}});
  }
  if (!publisher) {
    // No recorder link runs: nothing to wait for.
    finished->store(true);
    finishEndOrLeave(endForEverybody);
  }
}

void SessionController::finishEndOrLeave(bool endForEverybody) {
  enhancedLoggingStateObservers_.clear();
  replaceRecorderStopTimer(TimerHandle());
  std::weak_ptr<EventDispatchService> weakDispatch = eventDispatch();
  const auto stopTransport = [weakDispatch] {
    if (auto dispatch = weakDispatch.lock())
      dispatch->sendAsync(TransportExternalEvent{TransportExternalEvent::Stop{}});
  };
  if (!endForEverybody) {
    stopTransport();
    return;
  }
  auto hostCommands = hostCommandsChannel();
  if (!hostCommands) {
    stopTransport();
    return;
  }
  // Acknowledged or not, the transport stops once the server had its chance to answer.
  hostCommands->sendEndMeeting([stopTransport](const auto&) { stopTransport(); });
}

void SessionController::endSession() {
  enableScreenSleep();
  auto dispatch = eventDispatch();
  const auto initial = modelSnapshot();
  if (initial) {
    for (const auto& request : initial->pendingPermissionRequests) {
      const auto current = modelSnapshot();
      const bool stillPending =
          current && std::any_of(current->pendingPermissionRequests.begin(),
                                 current->pendingPermissionRequests.end(), [&](const PermissionRequest& r) {
                                   return r.id == request.id && r.privilege == request.privilege;
                                 });
      if (!stillPending)
        continue;
      if (dispatch)
        dispatch->sendAsync(NotificationsExternalEvent{
            NotificationsExternalEvent::CancelAllRequests{notificationKind(request.privilege)}});
      dispatchEventSync(F{F::DidRemovePermissionRequest{request.id, request.privilege}});
    }
  }
  if (dispatch)
    dispatch->send(FileTransferExternalEvent{FileTransferExternalEvent::EndAndCancel{}});
  if (sessionStartStopHandler_.get())
    rebootUtils().removeSessionPlist();
  dispatchEvent(F{F::DidEndSession{}});
}

void SessionController::saveStatusMessages() {
  const auto current = modelSnapshot();
  if (!current || current->statusMessages.empty())
    return;
  if (!current->sessionID) {
    sessionEndEffectsLogger().warning(kComponent, "Unable to store status messages in session storage.");
    return;
  }
  auto registry = services();
  auto storage = registry ? registry->storage() : nullptr;
  if (!storage)
    return;
  storage->setSessionValue(*current->sessionID, SessionStorageKey::statusMessages, current->statusMessages);
}

void SessionController::loadStatusMessages() {
  const auto current = modelSnapshot();
  if (!current || !current->sessionID)
    return;
  auto registry = services();
  auto storage = registry ? registry->storage() : nullptr;
  if (!storage)
    return;
  const auto lines =
      storage->sessionValue<std::vector<std::string>>(*current->sessionID, SessionStorageKey::statusMessages);
  if (!lines)
    return;
  for (const auto& line : *lines)
    dispatchEvent(F{F::DidReceiveStatusMessage{line}});
}

void SessionController::disableScreenSleep() {
  if (displayHold_ || !options_.displayWake)
    return;
  displayHold_ = options_.displayWake->holdDisplay(std::string(kDisplayHoldReason));
  if (!displayHold_)
    sessionEndEffectsLogger().warning(kComponent, "The display could not be kept awake for the session.");
}

void SessionController::enableScreenSleep() {
  displayHold_.reset();
}

}  // namespace orvanta
