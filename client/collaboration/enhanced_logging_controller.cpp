#include "client/collaboration/enhanced_logging_controller.h"

#include <utility>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

using State = EnhancedLoggingModel::EnhancedLoggingState;
using Feedback = EnhancedLoggingEffectsFeedbackEvent;
using External = EnhancedLoggingExternalEvent;
using Effect = EnhancedLoggingEffect;

ApplicationLogger& enhancedLoggingControllerLogger() {
  return Logging::shared().logger();
}

EnhancedLoggingModel withState(State state) {
  EnhancedLoggingModel next;
  next.state = state;
  return next;
}

}  // namespace

EnhancedLoggingControllerBase::Result reduceEnhancedLogging(
    const EnhancedLoggingModel& model,
    const EnhancedLoggingControllerBase::Event& event) {
  using Result = EnhancedLoggingControllerBase::Result;
  if (const auto* external = std::get_if<2>(&event.value)) {
    return std::visit(
        [&](const auto& item) -> Result {
          using T = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<T, External::Start>) {
            return Result::next(withState(State::starting), {Effect{Effect::Start{}}});
          } else if constexpr (std::is_same_v<T, External::Stop>) {
            if (model.state == State::starting)
              return Result::next(withState(State::stopped), {Effect{Effect::CloseConnection{}}});
            // Paused ends like started: the recorder still holds a recording to close.
            const bool recording = model.state == State::started || model.state == State::paused;
            return Result::effectsOnly({Effect{Effect::Stop{recording}}});
          } else if constexpr (std::is_same_v<T, External::Resume>) {
            return Result::next(withState(State::started), {Effect{Effect::Resume{}}});
          } else {
            return Result::next(withState(State::paused), {Effect{Effect::Pause{}}});
          }
        },
        external->value);
  }
  if (const auto* feedback = std::get_if<1>(&event.value)) {
    if (std::holds_alternative<Feedback::DidStart>(feedback->value))
      return Result::next(withState(State::started));
    return Result::next(withState(State::stopped));
  }
  return {};
}

bool sessionStartsRecording(const SessionModel& session, State state) {
  return session.sessionConfig && session.sessionConfig->summaryEnabled && state != State::started &&
         session.state == SessionModel::SessionState::started() &&
         !session.configuration.attendeeList.empty();
}

EnhancedLoggingController::EnhancedLoggingController(ConstructionKey key, Options options)
    : EnhancedLoggingControllerBase(key, &reduceEnhancedLogging),
      options_(std::move(options)),
      scheduler_(options_.scheduler ? options_.scheduler : Scheduler::system()) {}

void EnhancedLoggingController::start() {
  if (options_.enhancedLogging)
    options_.enhancedLogging->setLifecycleDelegate(weakSelf<EnhancedLoggingController>());
  sessionStateObservers_.clear();
  if (!options_.dataModel)
    return;
  if (auto sessions = options_.dataModel->modelPublisher<SessionModel>()) {
    sessions
        ->sink([weak = weakSelf<EnhancedLoggingController>()](const SessionModel& session) {
          auto self = weak.lock();
          if (!self)
            return;
          const auto current = self->modelSnapshot();
          if (sessionStartsRecording(session, current ? current->state : State::stopped))
            self->dispatchEventSync(External{External::Start{}});
        })
        .store(sessionStateObservers_);
  }
}

void EnhancedLoggingController::stop() {
  sessionStateObservers_.clear();
  {
    std::lock_guard lock(mutex_);
    sharedDisplayObservers_.clear();
    clickMonitor_.reset();
  }
  EnhancedLoggingControllerBase::stop();
}

void EnhancedLoggingController::feed(EnhancedLoggingEffectsFeedbackEvent event) {
  dispatchEventSync(std::move(event));
}

EffectRouter<EnhancedLoggingEffect> EnhancedLoggingController::effectRouter() {
  EffectRouter<EnhancedLoggingEffect> router;
  auto weak = weakSelf<EnhancedLoggingController>();
  router.on<Effect::Start>([weak] {
    if (auto self = weak.lock())
      self->startEffect();
  });
  router.on<Effect::Stop>([weak](const Effect::Stop& stop) {
    if (auto self = weak.lock())
      self->stopEffect(stop.recording);
  });
  router.on<Effect::Pause>([weak] {
    if (auto self = weak.lock())
      if (auto connection =
              self->options_.enhancedLogging ? self->options_.enhancedLogging->connection() : nullptr)
        connection->pause();
  });
  router.on<Effect::Resume>([weak] {
    if (auto self = weak.lock())
      if (auto connection =
              self->options_.enhancedLogging ? self->options_.enhancedLogging->connection() : nullptr)
        connection->resume();
  });
  router.on<Effect::CloseConnection>([weak] {
    if (auto self = weak.lock())
      if (self->options_.enhancedLogging)
        self->options_.enhancedLogging->closeConnection();
  });
  return router;
}

void EnhancedLoggingController::startEffect() {
  if (options_.clickMonitor) {
    auto weak = weakSelf<EnhancedLoggingController>();
    auto monitor = options_.clickMonitor([weak](const RecordedClick& click) {
      auto self = weak.lock();
      if (!self || !self->options_.enhancedLogging)
        return;
      if (auto connection = self->options_.enhancedLogging->connection())
        connection->processEvent(click.isLocal, click.eventType, click.x, click.y, click.marker, "");
    });
    std::lock_guard lock(mutex_);
    clickMonitor_ = std::move(monitor);
  }
  auto connection = options_.enhancedLogging ? options_.enhancedLogging->connect() : nullptr;
  if (!connection) {
    enhancedLoggingControllerLogger().error(kServiceLogComponent,
                                            "Failed to create connection to XPC Service");
    return;
  }
  startRecording(connection);
}

void EnhancedLoggingController::startRecording(const std::shared_ptr<RecorderConnection>& connection) {
  auto weak = weakSelf<EnhancedLoggingController>();
  options_.enhancedLogging->subscribeForNewChunk([weak](const RecorderChunk& chunk) {
    if (auto self = weak.lock())
      self->handleChunk(chunk);
  });
  std::optional<SessionModel> session =
      options_.dataModel ? options_.dataModel->sessionModel() : std::nullopt;
  std::string sessionId = "000000";
  std::vector<std::string> urls;
  std::vector<std::string> apps;
  if (session) {
    if (session->sessionID)
      sessionId = *session->sessionID;
    if (session->sessionConfig && session->sessionConfig->aiSummaryPrivacy) {
      const auto& privacy = *session->sessionConfig->aiSummaryPrivacy;
      urls = privacy.blackListURLs.value_or(std::vector<std::string>{});
      apps = privacy.blackListProcesses.value_or(std::vector<std::string>{});
    }
  }
  connection->startLogging(sessionId, urls, apps, [weak, connection](bool started) {
    auto self = weak.lock();
    if (!self)
      return;
    if (!started) {
      enhancedLoggingControllerLogger().error(kServiceLogComponent,
                                              "XPC and Enhanced Logging failed to start");
      return;
    }
    self->observeSharedDisplay(connection);
    self->feed(Feedback{Feedback::DidStart{}});
    enhancedLoggingControllerLogger().info(kServiceLogComponent, "XPC and Enhanced Logging has started");
  });
}

void EnhancedLoggingController::observeSharedDisplay(const std::shared_ptr<RecorderConnection>& connection) {
  std::lock_guard lock(mutex_);
  sharedDisplayObservers_.clear();
  auto lastSent = std::make_shared<std::optional<uint32_t>>();
  auto send = [weakConnection = std::weak_ptr<RecorderConnection>(connection), lastSent](uint32_t display) {
    if (*lastSent == display)
      return;
    *lastSent = display;
    if (auto target = weakConnection.lock())
      target->setSharedDisplay(display);
  };
  if (!options_.dataModel)
    return;
  if (auto streaming = options_.dataModel->model<StreamingModel>())
    send(streaming->currentDisplayID);
  if (auto publisher = options_.dataModel->modelPublisher<StreamingModel>())
    publisher->sink([send](const StreamingModel& model) mutable { send(model.currentDisplayID); })
        .store(sharedDisplayObservers_);
}

void EnhancedLoggingController::stopEffect(bool recording) {
  {
    std::lock_guard lock(mutex_);
    sharedDisplayObservers_.clear();
    // Clicks are recorded only while recording runs.
    clickMonitor_.reset();
  }
  auto service = options_.enhancedLogging;
  auto connection = service ? service->connection() : nullptr;
  if (!recording || !connection) {
    if (recording && service)
      service->closeConnection();
    feed(Feedback{Feedback::DidStop{}});
    return;
  }
  // The answer comes after the last chunk was uploaded; it is awaited 10 s at most, as the session's end
  // waits for it.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // The connection keeps this reply until it answers: it holds the service weakly.
  auto finish = [weak = weakSelf<EnhancedLoggingController>(), weakService = std::weak_ptr(service),
                 finished](bool answered) {
    if (finished->exchange(true))
      return;
    if (!answered)
      enhancedLoggingControllerLogger().error(kServiceLogComponent,
                                              "The recorder did not answer the stop request in time");
    if (auto owner = weakService.lock())
      owner->closeConnection();
    if (auto self = weak.lock())
      self->feed(Feedback{Feedback::DidStop{}});
  };
  auto timer =
      std::make_shared<TimerHandle>(scheduler_->schedule(kStopAnswerTimeout, [finish] { finish(false); }));
  connection->stopLogging([finish, timer](bool) {
    timer->cancel();
    finish(true);
  });
}

void EnhancedLoggingController::handleChunk(const RecorderChunk& chunk) {
  auto service = options_.enhancedLogging;
  auto connection = service ? service->connection() : nullptr;
  auto markSynced = [connection, id = chunk.chunkId](bool success) {
    if (connection)
      connection->markChunkSynced(id, success);
  };
  if (options_.channel)
    options_.channel->uploadChunk(chunk.events, chunk.isLast, markSynced);
  else
    markSynced(false);  // nothing can upload it: the recorder keeps it and goes on
  enhancedLoggingControllerLogger().info(
      kServiceLogComponent,
      "Received new chunk with id: " + std::to_string(chunk.chunkId) + " from XPC service");
  if (service) {
    auto weak = weakSelf<EnhancedLoggingController>();
    service->subscribeForNewChunk([weak](const RecorderChunk& next) {
      if (auto self = weak.lock())
        self->handleChunk(next);
    });
  }
}

void EnhancedLoggingController::restartAfterInterruption() {
  {
    std::lock_guard lock(mutex_);
    sharedDisplayObservers_.clear();
  }
  // Queued, not waited for: the report comes on the recorder link's own thread, and the new start talks to
  // the bus through that very thread.
  dispatchEvent(Feedback{Feedback::DidStop{}});
  dispatchEvent(External{External::Start{}});
}

}  // namespace orvanta
