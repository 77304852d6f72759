#include "client/media/remote_control/remote_control_controller.h"

#include <chrono>
#include <utility>

#include "client/control/reboot/rc_reboot_shell_session_aware_event.h"
#include "client/framework/models/session_model.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/media/input/executable_event.h"
#include "client/media/input/modifier_flags.h"
#include "client/media/input/ovio.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/clipboard_channel.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/remote_control_channel.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/clipboard/clipboard_events_manager.h"
#include "client/transport/clipboard/remote_clipboard_sync.h"
#include "client/transport/events/transport_model.h"
#include "platform/clipboard/clipboard.h"

namespace orvanta {

namespace {

constexpr std::string_view kRemoteControlControllerComponent = "RemoteControl Controller";
using State = RemoteControlModel::RemoteControlState;
using Feedback = RemoteControlEffectsFeedbackEvent;

Scheduler::Duration seconds(double value) {
  return std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(value));
}

}  // namespace

RemoteControlController::RemoteControlController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key), options_(std::move(options)) {
  if (!options_.scheduler)
    options_.scheduler = Scheduler::system();
  if (!options_.input)
    options_.input = std::make_shared<OVIO>(OVIO::Dependencies{});
}

RemoteControlController::~RemoteControlController() {
  if (options_.monitor && monitorRunning_)
    options_.monitor->stop();
}

void RemoteControlController::start() {
  const auto self = weakSelf<RemoteControlController>();
  auto services = options_.services.lock();
  if (!services)
    return;
  const std::weak_ptr<Services> registry = services;
  auto session = [registry]() -> std::optional<SessionModel> {
    auto held = registry.lock();
    auto models = held ? held->dataModel() : nullptr;
    return models ? models->sessionModel() : std::nullopt;
  };
  Links& links = options_.links;
  if (!links.sessionID)
    links.sessionID = [session] {
      auto model = session();
      return model ? model->sessionID : std::nullopt;
    };
  if (!links.interruptPolicy)
    links.interruptPolicy = [session] {
      auto model = session();
      if (model && model->sessionData && model->sessionData->config &&
          model->sessionData->config->sessionfeatures &&
          model->sessionData->config->sessionfeatures->rc_interrupt_state)
        return *model->sessionData->config->sessionfeatures->rc_interrupt_state;
      return RcInterruptPolicy::interrupt;
    };
  if (!links.runRestart)
    links.runRestart = [registry](const RemoteRestartCommand& command, const std::string& sessionID,
                                  std::function<void(std::optional<RebootError>)> done) {
      auto held = registry.lock();
      auto event = std::make_shared<RCRebootShellSessionAwareEvent>(
          command.command, command.keepTerminal,
          held ? held->enhancedLogging() : std::shared_ptr<EnhancedLoggingService>());
      event->handleAgentRebootRequest(
          sessionID,
          [event, done = std::move(done)](std::optional<RebootError> error) { done(std::move(error)); });
    };
  if (!links.showError)
    links.showError = [registry](const std::string& message) {
      auto held = registry.lock();
      auto controllers = held ? held->controller() : nullptr;
      if (auto dispatch = controllers ? controllers->eventDispatch() : nullptr)
        dispatch->sendAsync(NotificationsExternalEvent{NotificationsExternalEvent::Confirm{
            message, NotificationsExternalEvent::NotificationType::error, [] {}}});
    };
  if (!links.logBrief)
    links.logBrief = [](const BrieflogEvent& event) {
      Logging::shared().logBrief(kRemoteControlControllerComponent, event.localizedMessage(),
                                 event.isAnnounced());
    };
  auto communication = services->communication();
  if (!communication) {
    Logging::shared().logger().error(kRemoteControlControllerComponent,
                                     "No communication service: remote control is not connected.");
    return;
  }
  communication->channel<RemoteControlChannel>()->setDelegate(self);
  communication->channel<PrivacyCurtainChannel>()->setDelegate(self);
  communication->channel<ClipboardChannel>()->setDelegate(self);
  if (!links.setClipboardSync)
    startClipboardSync(services);
  // A socket that comes back ends an interruption the server may still show.
  if (auto models = services->dataModel()) {
    if (auto transport = models->modelPublisher<TransportModel>()) {
      transport
          ->map([](const TransportModel& value) {
            return value.socketState == platform::socketio::SocketIoStatus::connected;
          })
          .removeDuplicates()
          .sink([self](bool connected) {
            if (auto held = self.lock(); held && connected)
              held->socketConnected();
          })
          .store(subscriptions_);
    }
  }
  if (!links.sendRcInterrupt) {
    std::weak_ptr<StateChannel> state = communication->channel<StateChannel>();
    links.sendRcInterrupt = [state](bool value, double, std::function<void(bool)> done) {
      if (auto held = state.lock())
        held->sendRcInterruptPolicy(value, std::move(done));
      else
        done(false);
    };
  }
  if (!links.sendCurtainDisabled) {
    std::weak_ptr<PrivacyCurtainChannel> channel = communication->channel<PrivacyCurtainChannel>();
    links.sendCurtainDisabled = [channel](std::function<void(bool)> done) {
      if (auto held = channel.lock())
        held->sendEnabled(std::move(done));
      else
        done(false);
    };
  }
}

void RemoteControlController::startClipboardSync(const std::shared_ptr<Services>& services) {
  if (!options_.clipboardExecutor)
    return;
  auto clipboard = platform::openX11Clipboard();
  if (!clipboard) {
    Logging::shared().logger().error(kRemoteControlControllerComponent,
                                     "No clipboard to synchronise: " + clipboard.error().message);
    return;
  }
  clipboardWatcher_ = std::make_shared<ClipboardEventsManager>(*std::move(clipboard), options_.scheduler,
                                                               options_.clipboardExecutor);
  clipboardWatcher_->startTracking();
  std::weak_ptr<ClipboardChannel> channel = services->communication()->channel<ClipboardChannel>();
  const std::weak_ptr<Services> registry = services;
  auto weak = weakSelf<RemoteControlController>();
  clipboardSync_ = std::make_shared<RemoteClipboardSync>(RemoteClipboardSync::Dependencies{
      .watcher = clipboardWatcher_,
      .send =
          [channel](const std::string& text) {
            if (auto held = channel.lock())
              held->syncClipboard(text);
          },
      .mayShare =
          [registry, weak] {
            auto self = weak.lock();
            auto held = registry.lock();
            auto models = held ? held->dataModel() : nullptr;
            auto session = models ? models->sessionModel() : std::nullopt;
            // Only while remote control is on, and only what the session allows.
            return self && self->model().isOn() && session && sessionAllowsClipboardSharing(*session);
          },
  });
  options_.links.setClipboardSync = [sync =
                                         std::weak_ptr<RemoteClipboardSync>(clipboardSync_)](bool enabled) {
    if (auto held = sync.lock())
      held->setRemoteClipboardEnabled(enabled);
  };
}

void RemoteControlController::stop() {
  subscriptions_.clear();
  if (clipboardWatcher_)
    clipboardWatcher_->stopTracking();
  {
    std::lock_guard guard(lock_);
    dismissComboReset_.cancel();
  }
  // The loop first: stopping it waits for an effect in progress, which may be starting the local-input watch
  // again (remote control resumed just now); stopped before it, the watch would run on after the stop.
  ControllerWithEventHandlers::stop();
  stopMonitor();
}

RemoteControlReduceContext RemoteControlController::context() const {
  return RemoteControlReduceContext{dismissComboPressedByAgent(), options_.interruptDelay};
}

RemoteControlController::Result RemoteControlController::updateForUserEvent(
    const RemoteControlModel& model,
    const RemoteControlUserEvent& event) {
  return reduceRemoteControl(model, event, context());
}

RemoteControlController::Result RemoteControlController::updateForFeedbackEvent(
    const RemoteControlModel& model,
    const RemoteControlEffectsFeedbackEvent& event) {
  return reduceRemoteControl(model, event, context());
}

RemoteControlController::Result RemoteControlController::updateForExternalEvent(
    const RemoteControlModel& model,
    const RemoteControlExternalEvent& event) {
  return reduceRemoteControl(model, event, context());
}

EffectRouter<RemoteControlEffect> RemoteControlController::effectRouter() {
  using Effect = RemoteControlEffect;
  EffectRouter<Effect> router;
  auto weak = weakSelf<RemoteControlController>();
  router.on<Effect::Start>([weak] {
    if (auto self = weak.lock())
      self->dispatchEventSync(Feedback{Feedback::DidStart{}});
  });
  router.on<Effect::Stop>([weak] {
    if (auto self = weak.lock()) {
      self->clearModifiers();
      self->dispatchEventSync(Feedback{Feedback::DidStop{}});
    }
  });
  router.on<Effect::StopPrivacyCurtain>([weak] {
    if (auto self = weak.lock())
      self->stopCurtain();
  });
  router.on<Effect::OpenAccessibilitySettings>([] {
    // Input injection needs no trust grant on X11, so there is no settings page to open.
    Logging::shared().logger().info(kRemoteControlControllerComponent,
                                    "No accessibility settings to open on this system");
  });
  router.on<Effect::ReportStatus>([weak](const Effect::ReportStatus& item) {
    if (auto self = weak.lock()) {
      if (self->options_.links.logBrief)
        self->options_.links.logBrief(item.event);
    }
  });
  router.on<Effect::StartInterruptListener>([weak] {
    if (auto self = weak.lock())
      self->startMonitor();
  });
  router.on<Effect::StopInterruptListener>([weak] {
    if (auto self = weak.lock())
      self->stopMonitor();
  });
  router.on<Effect::NotifyInterrupt>([weak] {
    if (auto self = weak.lock())
      self->requestInterrupt();
  });
  return router;
}

void RemoteControlController::stopCurtain() {
  if (!options_.links.sendCurtainDisabled) {
    dispatchEvent(RemoteControlExternalEvent{RemoteControlExternalEvent::HidePrivacyCurtain{}});
    return;
  }
  options_.links.sendCurtainDisabled([weak = weakSelf<RemoteControlController>()](bool succeeded) {
    if (succeeded)
      return;
    // The technician's side did not take the change: hide the curtain here at least.
    if (auto self = weak.lock())
      self->dispatchEvent(RemoteControlExternalEvent{RemoteControlExternalEvent::HidePrivacyCurtain{}});
  });
}

void RemoteControlController::executeCommand(std::shared_ptr<ExecutableEvent> event) {
  if (!event || model().state != State::started)
    return;
  auto task = [weak = weakSelf<RemoteControlController>(), event, input = options_.input] {
    auto self = weak.lock();
    if (!self) {
      Logging::shared().logger().error(kRemoteControlControllerComponent, "Failed to get weak self");
      return;
    }
    event->execute(*input);
    self->dispatchEvent(Feedback{Feedback::DidExecuteCommand{}});
  };
  if (options_.links.runAsync)
    options_.links.runAsync(std::move(task));
  else
    options_.scheduler->schedule(Scheduler::Duration::zero(), std::move(task));
}

void RemoteControlController::executeSessionAwareCommand(RemoteRestartCommand command) {
  if (model().state != State::started || !options_.links.sessionID || !options_.links.runRestart)
    return;
  const auto session = options_.links.sessionID();
  if (!session)
    return;
  options_.links.runRestart(command, *session,
                            [weak = weakSelf<RemoteControlController>()](std::optional<RebootError> error) {
                              if (auto self = weak.lock())
                                self->reportRebootOutcome(error);
                            });
}

void RemoteControlController::reportRebootOutcome(const std::optional<RebootError>& error) {
  if (!error) {
    dispatchEvent(Feedback{Feedback::DidExecuteSessionAwareCommand{}});
    return;
  }
  const std::string message = rebootFailureMessage(*error);
  Logging::shared().logger().error(kRemoteControlControllerComponent, "Remote restart failed: " + message);
  if (options_.links.showError)
    options_.links.showError(message);
}

std::string RemoteControlController::rebootFailureMessage(const RebootError& error) {
  if (const auto* missing = std::get_if<RebootError::PasswordNotFound>(&error.value))
    // Without an apostrophe the command holds no password, so it may be shown.
    return localized("PasswordNotFound") + ": " + missing->command;
  const auto& failure = std::get<RebootError::CouldNotReboot>(error.value).error;
  if (const auto* privileged = std::get_if<RebootInstallError::AppleScript>(&failure.value)) {
    if (privileged->message.empty())
      return localized("CouldNotPrepareSystemForReboot");
    return localized("CouldNotReboot") + ": " + privileged->message;
  }
  return localized("CouldNotReboot") + ": " + failure.description();
}

void RemoteControlController::executeMouseEvent(std::shared_ptr<ExecutableMouseEvent> event) {
  if (!event || model().state != State::started)
    return;
  const uint32_t display = options_.links.currentDisplay ? options_.links.currentDisplay() : 0;
  event->execute(*options_.input, display, eventFlags());
}

void RemoteControlController::executeKeyboardEvent(std::shared_ptr<RCKeyboardEvent> event) {
  if (!event || model().state != State::started)
    return;
  event->delegate = weakSelf<RemoteControlController>();
  event->execute(*options_.input, eventFlags());
}

void RemoteControlController::clearModifiers() {
  std::lock_guard guard(lock_);
  modifiers_.clear();
}

RemoteShellEnvironment RemoteControlController::shellEnvironment() {
  return options_.links.shellEnvironment ? options_.links.shellEnvironment() : RemoteShellEnvironment{};
}

void RemoteControlController::setRequestor(std::string name) {
  dispatchEvent(RemoteControlExternalEvent{RemoteControlExternalEvent::SetRequestor{std::move(name)}});
}

void RemoteControlController::showPrivacyCurtain() {
  dispatchEvent(RemoteControlExternalEvent{RemoteControlExternalEvent::ShowPrivacyCurtain{}});
}

void RemoteControlController::hidePrivacyCurtain() {
  dispatchEvent(RemoteControlExternalEvent{RemoteControlExternalEvent::HidePrivacyCurtain{}});
}

void RemoteControlController::setRemoteClipboardEnabled(bool enabled) {
  if (options_.links.setClipboardSync)
    options_.links.setClipboardSync(enabled);
  if (options_.links.logBrief)
    options_.links.logBrief(BrieflogEvent(enabled ? BrieflogEvent::Kind::clipboardSyncOn
                                                  : BrieflogEvent::Kind::clipboardSyncOff));
}

void RemoteControlController::agentClickedPrivacyCurtainDismissCombintaion() {
  auto& logger = Logging::shared().logger();
  logger.trace(kRemoteControlControllerComponent, "agentClickedPrivacyCurtainDismissCombintaion()");
  std::lock_guard guard(lock_);
  dismissComboPressed_ = true;
  dismissComboReset_.cancel();
  dismissComboReset_ = options_.scheduler->schedule(
      seconds(options_.dismissComboWindow), [weak = weakSelf<RemoteControlController>()] {
        auto self = weak.lock();
        if (!self)
          return;
        {
          std::lock_guard inner(self->lock_);
          self->dismissComboPressed_ = false;
        }
        Logging::shared().logger().trace(kRemoteControlControllerComponent,
                                         "privacyCurtainDismissComboPressedByAgent -> false");
      });
}

bool RemoteControlController::dismissComboPressedByAgent() const {
  std::lock_guard guard(lock_);
  return dismissComboPressed_;
}

void RemoteControlController::insertModifier(const std::string& name) {
  std::lock_guard guard(lock_);
  modifiers_.insert(name);
}

void RemoteControlController::removeModifier(const std::string& name) {
  std::lock_guard guard(lock_);
  modifiers_.erase(name);
}

uint64_t RemoteControlController::eventFlags() const {
  std::lock_guard guard(lock_);
  return modifierFlags(modifiers_);
}

void RemoteControlController::startMonitor() {
  if (!options_.monitor)
    return;
  {
    std::lock_guard guard(lock_);
    if (monitorRunning_)
      return;
    monitorRunning_ = true;
  }
  const bool started = options_.monitor->start(
      [weak = weakSelf<RemoteControlController>()](const platform::InputEvent& event) {
        if (auto self = weak.lock())
          self->handleLocalInput(event);
      });
  if (!started) {
    Logging::shared().logger().error(kRemoteControlControllerComponent,
                                     "Local input cannot be watched; remote control is never interrupted");
  }
}

void RemoteControlController::stopMonitor() {
  bool running = false;
  {
    std::lock_guard guard(lock_);
    running = monitorRunning_;
    monitorRunning_ = false;
  }
  if (running && options_.monitor)
    options_.monitor->stop();
}

void RemoteControlController::handleLocalInput(const platform::InputEvent& event) {
  // Our own injection of the technician's input is not the person at the computer.
  if (event.injected)
    return;
  const auto current = model();
  if (current.state == State::stopped || current.isPaused() || current.privacyCurtainOn)
    return;
  const RcInterruptPolicy policy =
      options_.links.interruptPolicy ? options_.links.interruptPolicy() : RcInterruptPolicy::interrupt;
  switch (policy) {
    case RcInterruptPolicy::interrupt:
      requestInterrupt();
      break;
    case RcInterruptPolicy::notify:
      dispatchEvent(Feedback{Feedback::DidInterruptNotifyOnly{}});
      break;
    case RcInterruptPolicy::donothing:
      break;
  }
}

void RemoteControlController::requestInterrupt() {
  {
    std::lock_guard guard(lock_);
    if (resetInterrupt_)
      return;
  }
  if (model().state == State::paused || !options_.links.sendRcInterrupt)
    return;
  options_.links.sendRcInterrupt(true, options_.interruptDelay,
                                 [weak = weakSelf<RemoteControlController>()](bool accepted) {
                                   auto self = weak.lock();
                                   if (!self || !accepted)
                                     return;
                                   self->dispatchEvent(Feedback{Feedback::DidInterrupt{}});
                                   self->scheduleReset();
                                 });
}

void RemoteControlController::scheduleReset() {
  std::lock_guard guard(lock_);
  if (resetInterrupt_)
    resetInterrupt_->cancel();
  resetInterrupt_ = options_.scheduler->schedule(seconds(options_.interruptDelay),
                                                 [weak = weakSelf<RemoteControlController>()] {
                                                   if (auto self = weak.lock())
                                                     self->runReset();
                                                 });
}

void RemoteControlController::runReset() {
  if (!options_.links.sendRcInterrupt)
    return;
  options_.links.sendRcInterrupt(false, options_.interruptDelay,
                                 [weak = weakSelf<RemoteControlController>()](bool accepted) {
                                   auto self = weak.lock();
                                   if (!self)
                                     return;
                                   if (!accepted) {
                                     // Keep trying: the technician must not be left believing the user still has the controls.
                                     self->scheduleReset();
                                     return;
                                   }
                                   self->dispatchEvent(Feedback{Feedback::DidEndInterrupt{}});
                                   std::lock_guard guard(self->lock_);
                                   self->resetInterrupt_.reset();
                                 });
}

void RemoteControlController::socketConnected() {
  const RcInterruptPolicy policy =
      options_.links.interruptPolicy ? options_.links.interruptPolicy() : RcInterruptPolicy::interrupt;
  // The end is also shown here once the server takes it: a reconnection may come before the interruption's
  // reset was scheduled, and nothing else would end it before the reset's time.
  if (policy != RcInterruptPolicy::donothing && model().state == State::interrupted &&
      options_.links.sendRcInterrupt)
    options_.links.sendRcInterrupt(false, options_.interruptDelay,
                                   [weak = weakSelf<RemoteControlController>()](bool accepted) {
                                     if (auto self = weak.lock(); self && accepted)
                                       self->dispatchEvent(Feedback{Feedback::DidEndInterrupt{}});
                                   });
  bool pending = false;
  {
    std::lock_guard guard(lock_);
    pending = resetInterrupt_.has_value() && resetInterrupt_->cancel();
  }
  // The reset waiting for its time runs now; a new one is scheduled if the server does not take it.
  if (pending)
    runReset();
}

}  // namespace orvanta
