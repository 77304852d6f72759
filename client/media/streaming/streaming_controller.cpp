#include "client/media/streaming/streaming_controller.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "client/framework/models/session_storage_key.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/media/events/remote_control_events.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/room_settings_channel.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/channels/stream_settings_channel.h"
#include "client/transport/events/transport_events.h"
#include "platform/x11/capture_permission.h"
#include "platform/x11/display_list.h"

namespace orvanta {

namespace {

constexpr std::string_view kStreamingControllerComponent = "Streaming Controller";
using Kind = StreamingModel::StreamingState::Kind;
using Feedback = StreamingEffectsFeedbackEvent;

Scheduler::Duration seconds(double value) {
  return std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(value));
}

std::string failureText(const MediaServiceFailure& failure) {
  using F = MediaServiceFailure::Kind;
  std::string name;
  switch (failure.kind) {
    case F::sdp:
      name = "sdp";
      break;
    case F::captureInternal:
      name = "captureInternal";
      break;
    case F::captureNoDisplay:
      name = "captureNoDisplay";
      break;
    case F::internal:
      name = "internal";
      break;
    case F::tooManyFailedConnectAttempts:
      return "tooManyFailedConnectAttempts";
  }
  return name + "(\"" + failure.text + "\")";
}

bool socketConnected(const TransportModel& transport) {
  return transport.socketState == platform::socketio::SocketIoStatus::connected;
}

}  // namespace

StreamingController::StreamingController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key), options_(std::move(options)) {
  if (!options_.scheduler)
    options_.scheduler = Scheduler::system();
}

StreamingController::~StreamingController() = default;

void StreamingController::start() {
  // The machine's own readers are filled also without a registry.
  fillLinks(options_.services.lock());
  if (options_.publishSharedDisplay) {
    OVScreenPlatform::update([weak = weakSelf<StreamingController>()](OVScreenPlatform& platform) {
      platform.currentDisplayID = [weak]() -> std::optional<uint32_t> {
        if (auto self = weak.lock())
          return self->model().currentDisplayID;
        return std::nullopt;
      };
    });
  }
}

void StreamingController::stop() {
  std::unique_ptr<platform::awake::AwakeHold> hold;
  std::optional<Cancellable> subscription;
  {
    std::lock_guard guard(lock_);
    ++subscriptionGeneration_;
    hold = std::move(idleHold_);
    subscription = std::move(transportSubscription_);
  }
  subscription.reset();
  hold.reset();
  ControllerWithEventHandlers::stop();
}

void StreamingController::fillLinks(const std::shared_ptr<Services>& services) {
  Links& links = options_.links;
  const std::weak_ptr<Services> registry = services;
  if (!links.media && services)
    links.media = services->media();
  if (!links.transportModel)
    links.transportModel = [registry]() -> std::optional<TransportModel> {
      auto held = registry.lock();
      auto models = held ? held->dataModel() : nullptr;
      return models ? models->model<TransportModel>() : std::nullopt;
    };
  if (!links.transportModels)
    links.transportModels = [registry]() -> Publisher<TransportModel> {
      auto held = registry.lock();
      auto models = held ? held->dataModel() : nullptr;
      auto publisher = models ? models->modelPublisher<TransportModel>() : std::nullopt;
      return publisher ? *publisher : Publisher<TransportModel>();
    };
  if (!links.sessionModel)
    links.sessionModel = [registry]() -> std::optional<SessionModel> {
      auto held = registry.lock();
      auto models = held ? held->dataModel() : nullptr;
      return models ? models->sessionModel() : std::nullopt;
    };
  auto dispatch = [registry]() -> std::shared_ptr<EventDispatchService> {
    auto held = registry.lock();
    auto controllers = held ? held->controller() : nullptr;
    return controllers ? controllers->eventDispatch() : nullptr;
  };
  if (!links.startTransport)
    links.startTransport = [dispatch] {
      if (auto service = dispatch())
        service->sendAsync(TransportExternalEvent{TransportExternalEvent::Start{}});
    };
  if (!links.hidePrivacyCurtain)
    links.hidePrivacyCurtain = [dispatch] {
      if (auto service = dispatch())
        service->sendAsync(RemoteControlExternalEvent{RemoteControlExternalEvent::HidePrivacyCurtain{}});
    };
  if (!links.storeSelectedScreen)
    links.storeSelectedScreen = [registry](const std::string& sessionID, uint32_t display) {
      if (auto held = registry.lock())
        if (auto storage = held->storage())
          storage->setSessionValue(sessionID, SessionStorageKey::selectedStreamingScreen, display);
    };
  if (!links.logBrief)
    links.logBrief = [](const BrieflogEvent& event) {
      Logging::shared().logBrief(kStreamingControllerComponent, event.localizedMessage(),
                                 event.isAnnounced());
    };
  if (!links.screenNumbers)
    links.screenNumbers = [] {
      std::vector<uint32_t> numbers;
      for (const auto& screen : OVUtil::getScreenObjects())
        numbers.push_back(screen.UID);
      return numbers;
    };
  if (!links.mainDisplay)
    links.mainDisplay = []() -> uint32_t {
      auto platform = OVScreenPlatform::current();
      if (!platform->displays)
        return 0;
      auto displays = platform->displays->displays();
      return displays.empty() ? 0 : OVUtil::displayNumber(displays.front());
    };
  if (!links.screenReachable)
    links.screenReachable = [] { return desktopScreenReachable(); };
  if (!links.explainUnreachableScreen)
    links.explainUnreachableScreen = [dispatch] {
      if (auto service = dispatch())
        service->sendAsync(NotificationsExternalEvent{NotificationsExternalEvent::Confirm{
            localized("WaylandScreenSharingUnavailable"),
            NotificationsExternalEvent::NotificationType::information, [] {}}});
    };
  if (!links.capturePermitted)
    links.capturePermitted = [] {
      auto platform = OVScreenPlatform::current();
      return !platform->permission || platform->permission->granted();
    };

  auto communication = services ? services->communication() : nullptr;
  if (!communication) {
    if (services)
      Logging::shared().logger().error(kStreamingControllerComponent,
                                       "No communication service: the technicians are not told.");
    return;
  }
  std::weak_ptr<StreamSettingsChannel> streamSettings = communication->channel<StreamSettingsChannel>();
  std::weak_ptr<RoomSettingsChannel> roomSettings = communication->channel<RoomSettingsChannel>();
  std::weak_ptr<StateChannel> state = communication->channel<StateChannel>();
  if (!links.sendTiles)
    links.sendTiles = [streamSettings](uint32_t display) {
      if (auto channel = streamSettings.lock())
        channel->sendTiles(display);
    };
  if (!links.setStreamSettingsDelegate)
    links.setStreamSettingsDelegate = [streamSettings](std::weak_ptr<StreamSettingsDelegate> delegate) {
      if (auto channel = streamSettings.lock())
        channel->setDelegate(std::move(delegate));
    };
  if (!links.sendDynamicStream)
    links.sendDynamicStream = [roomSettings] {
      if (auto channel = roomSettings.lock())
        channel->requestSet("dynamicStream", RoomSettingsChannel::screenInfo(), std::nullopt, "test",
                            [](const Channel::Json&) {});
    };
  if (!links.sendRoomSettings)
    links.sendRoomSettings = [roomSettings] {
      if (auto channel = roomSettings.lock())
        channel->sendRoomSettings();
    };
  if (!links.sendHostBandwidth)
    links.sendHostBandwidth = [state] {
      if (auto channel = state.lock())
        channel->sendHostBandwidth();
    };
}

StreamingReduceContext StreamingController::context() const {
  StreamingReduceContext context;
  context.hasRecordingPermissions =
      options_.links.capturePermitted ? options_.links.capturePermitted() : true;
  context.mediaStreamActive =
      options_.links.media && options_.links.media->streamState() == StreamState::active;
  return context;
}

StreamingController::Result StreamingController::updateForUserEvent(const StreamingModel& model,
                                                                    const StreamingUserEvent& event) {
  return reduceStreaming(model, event, context());
}

StreamingController::Result StreamingController::updateForFeedbackEvent(
    const StreamingModel& model,
    const StreamingEffectsFeedbackEvent& event) {
  return reduceStreaming(model, event, context());
}

StreamingController::Result StreamingController::updateForExternalEvent(const StreamingModel& model,
                                                                        const StreamingExternalEvent& event) {
  StreamingReduceContext context = this->context();
  if (std::holds_alternative<StreamingExternalEvent::Start>(event.value)) {
    // A stream that starts before any screen was chosen shares the main display, under the number every
    // other part (the capture, the border around the shared screen, the screen list) knows it by.
    if (model.currentDisplayID == 0) {
      context.startDisplay = fallbackDisplay();
    } else if (options_.rootRun && options_.links.screenNumbers) {
      // The installed root run may start with a shared display of an earlier login that is gone now.
      const auto numbers = options_.links.screenNumbers();
      if (std::find(numbers.begin(), numbers.end(), model.currentDisplayID) == numbers.end())
        context.startDisplay = fallbackDisplay();
    }
  }
  return reduceStreaming(model, event, context);
}

uint32_t StreamingController::fallbackDisplay() const {
  return options_.links.mainDisplay ? options_.links.mainDisplay() : 0;
}

EffectRouter<StreamingEffect> StreamingController::effectRouter() {
  using Effect = StreamingEffect;
  EffectRouter<Effect> router;
  auto weak = weakSelf<StreamingController>();
  router.on<Effect::Start>([weak](const Effect::Start& item) {
    if (auto self = weak.lock())
      self->startStreaming(item.withStreaming);
  });
  router.on<Effect::PrepareChannels>([weak] {
    if (auto self = weak.lock())
      if (self->options_.links.setStreamSettingsDelegate)
        self->options_.links.setStreamSettingsDelegate(weak);
  });
  router.on<Effect::StopStreaming>([weak] {
    if (auto self = weak.lock())
      self->stopRoutine();
  });
  router.on<Effect::Reset>([weak] {
    if (auto self = weak.lock())
      self->stopRoutine();
  });
  router.on<Effect::PauseStreaming>([weak] {
    if (auto self = weak.lock()) {
      if (self->options_.links.media)
        self->options_.links.media->pause();
      self->dispatchEventSync(Feedback{Feedback::DidPauseStreaming{}});
    }
  });
  router.on<Effect::ResumeStreaming>([weak] {
    if (auto self = weak.lock()) {
      if (self->options_.links.media)
        self->options_.links.media->restart();
      self->dispatchEventSync(Feedback{Feedback::DidResumeStreaming{}});
    }
  });
  router.on<Effect::NotifyScreenSelection>([weak](const Effect::NotifyScreenSelection& item) {
    if (auto self = weak.lock())
      self->notifyScreenSelection(item.displayNumber);
  });
  router.on<Effect::UpdateResolution>([weak](const Effect::UpdateResolution& item) {
    if (auto self = weak.lock())
      self->updateResolution(item.display);
  });
  router.on<Effect::HandleDisplayChange>([weak] {
    if (auto self = weak.lock()) {
      self->updateRoomSettings();
      self->updateResolution(std::nullopt);
      self->switchScreenIfNeeded();
    }
  });
  router.on<Effect::UpdateRoomSettings>([weak] {
    if (auto self = weak.lock())
      self->updateRoomSettings();
  });
  router.on<Effect::SwitchScreenIfNeeded>([weak] {
    if (auto self = weak.lock())
      self->switchScreenIfNeeded();
  });
  router.on<Effect::ReportStatus>([weak](const Effect::ReportStatus& item) {
    if (auto self = weak.lock())
      self->reportStatus(item.event);
  });
  return router;
}

void StreamingController::startStreaming(bool withStreaming) {
  // The session goes on for chat and files: the transport still connects, and the media bridge starts no
  // capture on such a desktop.
  if (options_.links.screenReachable && !options_.links.screenReachable()) {
    Logging::shared().logger().error(kStreamingControllerComponent,
                                     "The screen of a Wayland session cannot be shared: the user is told");
    if (options_.links.explainUnreachableScreen)
      options_.links.explainUnreachableScreen();
  }
  if (withStreaming && options_.sleepInhibitor) {
    auto hold = options_.sleepInhibitor->hold("Started streaming...");
    std::unique_ptr<platform::awake::AwakeHold> earlier;
    {
      std::lock_guard guard(lock_);
      earlier = std::exchange(idleHold_, std::move(hold));
    }
    // A second start ends the earlier hold (the new one is already in place).
    earlier.reset();
  }

  uint64_t generation = 0;
  std::optional<Cancellable> earlier;
  {
    std::lock_guard guard(lock_);
    generation = ++subscriptionGeneration_;
    earlier = std::move(transportSubscription_);
    transportSubscription_.reset();
  }
  earlier.reset();
  if (options_.links.transportModels) {
    // The current value arrives before sink() returns, on this thread.
    Cancellable subscription = options_.links.transportModels().sink(
        [weak = weakSelf<StreamingController>(), generation](const TransportModel& transport) {
          auto self = weak.lock();
          if (!self)
            return;
          {
            std::lock_guard guard(self->lock_);
            if (self->subscriptionGeneration_ != generation)
              return;
          }
          self->onTransport(transport);
        });
    std::lock_guard guard(lock_);
    // A fatal error in the current value already stopped the stream: the new subscription is not kept.
    if (subscriptionGeneration_ == generation)
      transportSubscription_ = std::move(subscription);
  }
  if (options_.links.startTransport)
    options_.links.startTransport();
}

void StreamingController::onTransport(const TransportModel& transport) {
  if (transport.fatalError) {
    Logging::shared().logger().error(
        kStreamingControllerComponent,
        "StreamingController.fatalError: Optional(" + failureText(*transport.fatalError) + ")");
    onLoopThread([weak = weakSelf<StreamingController>()] {
      if (auto self = weak.lock())
        self->stopRoutine();
    });
    return;
  }
  bool liveSession = false;
  if (options_.links.sessionModel) {
    auto session = options_.links.sessionModel();
    liveSession =
        session && session->sessionConfig && session->sessionConfig->platform == SessionPlatform::live;
  }
  if (transportIsReady(transport, liveSession))
    dispatchEventSync(Feedback{Feedback::TransportCreated{}});
}

void StreamingController::onLoopThread(std::function<void()> task) {
  dispatchQueue().sync(std::move(task));
}

void StreamingController::stopRoutine() {
  std::optional<Cancellable> subscription;
  std::unique_ptr<platform::awake::AwakeHold> hold;
  {
    std::lock_guard guard(lock_);
    ++subscriptionGeneration_;
    subscription = std::move(transportSubscription_);
    transportSubscription_.reset();
    hold = std::move(idleHold_);
  }
  subscription.reset();
  if (options_.links.media)
    options_.links.media->stop();
  if (options_.links.setStreamSettingsDelegate)
    options_.links.setStreamSettingsDelegate({});
  hold.reset();
  if (options_.links.hidePrivacyCurtain)
    options_.links.hidePrivacyCurtain();
  dispatchEventSync(Feedback{Feedback::DidStopStreaming{}});
}

void StreamingController::notifyScreenSelection(uint32_t displayNumber) {
  const auto transport = options_.links.transportModel ? options_.links.transportModel() : std::nullopt;
  if (transport && socketConnected(*transport)) {
    if (options_.links.sendTiles)
      options_.links.sendTiles(displayNumber);
    if (options_.links.sendDynamicStream)
      options_.links.sendDynamicStream();
    if (options_.links.sendHostBandwidth)
      options_.links.sendHostBandwidth();
  }
  if (options_.links.media)
    options_.links.media->switchScreen(displayNumber);
  const auto session = options_.links.sessionModel ? options_.links.sessionModel() : std::nullopt;
  if (session && session->sessionID && options_.links.storeSelectedScreen)
    options_.links.storeSelectedScreen(*session->sessionID, displayNumber);
}

void StreamingController::updateResolution(std::optional<StreamingDisplay> display) {
  const StreamingModel current = model();
  if (display) {
    if (display->id != current.currentDisplayID)
      return;
  } else {
    auto found =
        std::find_if(current.displays.begin(), current.displays.end(),
                     [&](const StreamingDisplay& entry) { return entry.id == current.currentDisplayID; });
    if (found == current.displays.end())
      return;
    display = *found;
  }
  if (options_.links.sendDynamicStream)
    options_.links.sendDynamicStream();
  if (options_.links.sendTiles)
    options_.links.sendTiles(display->id);
  if (options_.links.media)
    options_.links.media->setOutputFormat(display->frame.width, display->frame.height);
  const auto session = options_.links.sessionModel ? options_.links.sessionModel() : std::nullopt;
  if (!session || session->state.kind() == SessionModel::SessionState::Kind::paused)
    return;
  // Only a stream that is meant to run is restarted: a stopped, failed or paused one stays off.
  const Kind state = current.state.kind;
  if ((state == Kind::starting || state == Kind::resuming || state == Kind::active) && options_.links.media)
    options_.links.media->restart();
}

void StreamingController::updateRoomSettings() {
  // Not coalesced: every display change sends its own room settings.
  options_.scheduler->schedule(seconds(options_.roomSettingsDelay), [weak = weakSelf<StreamingController>()] {
    if (auto self = weak.lock())
      if (self->options_.links.sendRoomSettings)
        self->options_.links.sendRoomSettings();
  });
}

void StreamingController::switchScreenIfNeeded() {
  const StreamingModel current = model();
  const bool present =
      std::any_of(current.displays.begin(), current.displays.end(),
                  [&](const StreamingDisplay& entry) { return entry.id == current.currentDisplayID; });
  if (present)
    return;
  Logging::shared().logger().info(kStreamingControllerComponent, "Switch Screen due to nil current display");
  dispatchEvent(Feedback{Feedback::DidChangeScreenSelection{fallbackDisplay()}});
}

void StreamingController::reportStatus(const BrieflogEvent& event) {
  if (options_.links.logBrief)
    options_.links.logBrief(event);
}

void StreamingController::didChangeScreenSelection(uint32_t displayId) {
  dispatchEvent(Feedback{Feedback::DidChangeScreenSelection{displayId}});
}

void StreamingController::didChangeFPS(int64_t framesPerSecond) {
  // A rate of 0 or below would stop the capture, one far above a display's would only burn the processor.
  if (framesPerSecond < kMinFrameRate || framesPerSecond > kMaxFrameRate) {
    Logging::shared().logger().warning(kStreamingControllerComponent,
                                       "Frame rate " + std::to_string(framesPerSecond) +
                                           " ignored: not within " + std::to_string(kMinFrameRate) + "..." +
                                           std::to_string(kMaxFrameRate));
    return;
  }
  if (options_.links.media) {
    options_.links.media->setFrameRate(static_cast<int>(framesPerSecond));
    options_.links.media->applyOutputFormat();
  }
  dispatchEvent(Feedback{Feedback::DidChangeFPS{framesPerSecond}});
}

bool StreamingController::holdsIdleSleep() const {
  std::lock_guard guard(lock_);
  return idleHold_ != nullptr;
}

}  // namespace orvanta
