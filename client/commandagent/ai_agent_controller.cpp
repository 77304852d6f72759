#include "client/commandagent/ai_agent_controller.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "client/framework/services/data_model_service.h"
#include "client/logging/logging.h"
#include "client/transport/channels/ai_agent_channel.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/room_settings_channel.h"

namespace orvanta {

namespace {

using Feedback = AIAgentEffectsFeedbackEvent;

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

// Runs the run's clean-up exactly once: when asked, or when the last holder lets go without asking (a task
// dropped by a stopped loop), so a run's files never outlive the delivery of its result.
class CleanupOnce final {
 public:
  explicit CleanupOnce(std::function<void()> cleanup) : cleanup_(std::move(cleanup)) {}
  ~CleanupOnce() { run(); }
  CleanupOnce(const CleanupOnce&) = delete;
  CleanupOnce& operator=(const CleanupOnce&) = delete;

  void run() {
    std::function<void()> cleanup;
    {
      std::lock_guard lock(mutex_);
      cleanup = std::exchange(cleanup_, nullptr);
    }
    if (cleanup)
      cleanup();
  }

 private:
  std::mutex mutex_;
  std::function<void()> cleanup_;
};

}  // namespace

AIAgentController::AIAgentController(ConstructionKey key, Dependencies dependencies)
    : ControllerWithEventHandlers(key, &reduceAIAgent), dependencies_(std::move(dependencies)) {
  if (!dependencies_.scheduler)
    dependencies_.scheduler = Scheduler::system();
}

AIAgentController::Dependencies AIAgentController::programDependencies(
    std::weak_ptr<Services> services,
    std::shared_ptr<platform::TerminalHost> terminalHost,
    std::function<void(std::function<void()>)> postToMain) {
  AIAgentShellCommandExecutor::Options options;
  options.outputPollInterval = 1.0;
  options.commandTimeout = 1800.0;
  options.authTimeout = 600.0;
  options.terminalHost = std::move(terminalHost);
  options.postToMain = std::move(postToMain);
  return Dependencies{
      .services = std::move(services),
      .runner = std::make_shared<ShellCommandRunner>(std::move(options)),
      .publishUACState = {},
      .scheduler = Scheduler::system(),
  };
}

double AIAgentController::statusInterval(const AIShellCommandRequest& request) {
  double seconds = kDefaultStatusInterval;
  if (request.updateIntervalMs && *request.updateIntervalMs > 0)
    seconds = static_cast<double>(*request.updateIntervalMs) / 1000.0;
  return std::max(seconds, kMinimumStatusInterval);
}

void AIAgentController::start() {
  auto weak = weakSelf<AIAgentController>();
  // Both the executor and its elevated session report here; the state is tracked in every loop state.
  if (dependencies_.runner) {
    dependencies_.runner->setOnElevatedSessionStateChanged([weak](AIAgentModel::ElevatedSessionState state) {
      if (auto self = weak.lock())
        self->dispatchEvent(Feedback{Feedback::DidUpdateElevatedSessionState{std::move(state)}});
    });
  }
  auto services = dependencies_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  auto publisher = dataModel ? dataModel->sessionModelPublisher() : std::nullopt;
  if (!publisher) {
    // The session loop starts first; without its model the agent stays off.
    logger().warning(kLogComponent, "No session model to follow: the AI agent stays off");
    return;
  }
  publisher
      ->sink([weak](const SessionModel& session) {
        if (auto self = weak.lock())
          self->dispatchEvent(
              AIAgentExternalEvent{AIAgentExternalEvent::FeatureFlagChanged{aiAgentFeatureOn(session)}});
      })
      .store(observers_);
}

void AIAgentController::stop() {
  if (dependencies_.runner) {
    dependencies_.runner->cancelActiveCommand();
    dependencies_.runner->stopSession();
  }
  observers_.clear();
  ControllerWithEventHandlers::stop();
}

void AIAgentController::didReceiveCommand(const AIShellCommandRequest& request) {
  auto session = sessionModel();
  if (!session || !aiAgentFeatureOn(*session)) {
    logger().warning(kLogComponent, "Ignoring AI agent command because feature flag is disabled");
    return;
  }
  if (const auto current = modelSnapshot(); current && !current->acceptsCommand()) {
    // The loop refuses it too; said here, where it can be logged: once until the queue has room again.
    if (!refusalLogged_.exchange(true))
      logger().warning(kLogComponent, "Refused AI agent command jobId=" + request.jobId + ": " +
                                          std::to_string(AIAgentModel::kMaximumQueuedCommands) +
                                          " commands are waiting already");
    return;
  }
  refusalLogged_.store(false);
  logger().info(kLogComponent, "Accepted AI agent command jobId=" + request.jobId +
                                   " connectionId=" + request.connectionId.value_or("none") +
                                   " role=" + request.role.value_or("none") +
                                   " keepTerminal=" + (request.keepTerminal ? "true" : "false"));
  dispatchEvent(Feedback{Feedback::DidReceiveCommand{request, nextSequence_++, aiAgentNow()}});
}

EffectRouter<AIAgentEffect> AIAgentController::effectRouter() {
  EffectRouter<AIAgentEffect> router;
  auto weak = weakSelf<AIAgentController>();
  router.on<AIAgentEffect::Enable>([weak] {
    if (auto self = weak.lock())
      self->enable();
  });
  router.on<AIAgentEffect::Disable>([weak] {
    if (auto self = weak.lock())
      self->disable();
  });
  router.on<AIAgentEffect::ExecuteNextCommand>([weak] {
    if (auto self = weak.lock())
      self->executeNextCommand();
  });
  router.on<AIAgentEffect::FocusElevatedTerminal>([weak] {
    if (auto self = weak.lock(); self && self->dependencies_.runner)
      self->dependencies_.runner->focusTerminal();
  });
  return router;
}

void AIAgentController::enable() {
  if (auto agentChannel = channel())
    agentChannel->setDelegate(weakSelf<AIAgentController>());
  if (dependencies_.publishUACState) {
    dependencies_.publishUACState();
  } else if (auto services = dependencies_.services.lock()) {
    // Enabled by a feature change, which can come after the end of the session dropped the channels.
    auto communication = services->communication();
    if (auto roomSettings = communication ? communication->findChannel<RoomSettingsChannel>() : nullptr)
      roomSettings->publishUACState();
    else if (communication)
      logger().debug(kLogComponent, "The elevation state is not published: the session's channels are gone");
  }
  logger().info(kLogComponent, "AI agent enabled");
  dispatchEvent(Feedback{Feedback::DidEnable{}});
}

void AIAgentController::disable() {
  if (auto agentChannel = channel())
    agentChannel->setDelegate({});
  if (dependencies_.runner) {
    dependencies_.runner->cancelActiveCommand();
    dependencies_.runner->stopSession();
  }
  logger().info(kLogComponent, "AI agent disabled");
  dispatchEvent(Feedback{Feedback::DidDisable{}});
}

void AIAgentController::executeNextCommand() {
  const AIAgentModel current = model();
  if (current.state == AIAgentModel::State::disabled || launched_)
    return;
  const auto running = [](const AIShellCommand& entry) {
    return entry.status == AIShellCommandStatus::running;
  };
  if (std::any_of(current.commands.begin(), current.commands.end(), running))
    return;
  const auto next =
      std::find_if(current.commands.begin(), current.commands.end(),
                   [](const AIShellCommand& entry) { return entry.status == AIShellCommandStatus::queued; });
  if (next == current.commands.end() || !dependencies_.runner)
    return;
  const std::uint64_t sequence = next->sequence;
  const AIShellCommandRequest request = next->request;
  auto agentChannel = channel();
  if (!agentChannel)
    return;

  launched_ = sequence;
  lastStatusPublishedAt_.reset();
  // Queued right behind the event being processed: the model shows the entry running before anything else.
  dispatchEventSync(Feedback{Feedback::DidStartCommand{sequence, aiAgentNow()}});
  agentChannel->sendStatus(request);
  lastStatusPublishedAt_ = dependencies_.scheduler->now();

  auto weak = weakSelf<AIAgentController>();
  dependencies_.runner->execute(
      request,
      [weak, sequence, request](const std::string& stdoutText, const std::string& stderrText) {
        auto self = weak.lock();
        if (!self)
          return;
        self->dispatchEvent(
            Feedback{Feedback::DidUpdateCommandOutput{sequence, stdoutText, stderrText, aiAgentNow()}});
        self->dispatchQueue().async([weak, sequence, request] {
          if (auto controller = weak.lock())
            controller->checkStatus(sequence, request);
        });
      },
      [weak, sequence, request](AIAgentShellCommandExecutionResult result) {
        auto self = weak.lock();
        if (!self) {
          result.cleanup();
          return;
        }
        auto cleanup = std::make_shared<CleanupOnce>(std::exchange(result.cleanup, [] {}));
        result.cleanup = [cleanup] { cleanup->run(); };
        self->dispatchQueue().async([weak, sequence, request, result = std::move(result)]() mutable {
          if (auto controller = weak.lock())
            controller->deliverResult(sequence, request, std::move(result));
        });
      });
}

void AIAgentController::checkStatus(std::uint64_t sequence, const AIShellCommandRequest& request) {
  if (launched_ != sequence)
    return;
  const auto now = dependencies_.scheduler->now();
  const auto interval = std::chrono::duration<double>(statusInterval(request));
  if (lastStatusPublishedAt_ && now - *lastStatusPublishedAt_ < interval)
    return;
  lastStatusPublishedAt_ = now;
  if (auto agentChannel = channel())
    agentChannel->sendStatus(request);
}

void AIAgentController::deliverResult(std::uint64_t sequence,
                                      const AIShellCommandRequest& request,
                                      AIAgentShellCommandExecutionResult result) {
  if (launched_ == sequence)
    launched_.reset();
  // Processed at once (this runs on the loop's thread outside an update): a request queued behind this task
  // then finds the entry finished and starts without waiting for the acknowledgement.
  dispatchEventSync(Feedback{Feedback::DidFinishCommand{sequence, result.exitCode, result.stdoutText,
                                                        result.stderrText, aiAgentNow()}});
  auto agentChannel = channel();
  if (!agentChannel) {
    result.cleanup();
    return;
  }
  // Holds the controller until the removal is posted, so the queue moves on even when nothing else holds it.
  auto self = std::static_pointer_cast<AIAgentController>(shared_from_this());
  agentChannel->sendResult(
      request, result.exitCode, result.stdoutText, result.stderrText,
      [self, sequence, cleanup = result.cleanup] {
        cleanup();
        self->dispatchQueue().async([weak = std::weak_ptr<AIAgentController>(self), sequence] {
          auto controller = weak.lock();
          if (!controller)
            return;
          if (!controller->launched_)
            controller->lastStatusPublishedAt_.reset();
          controller->dispatchEvent(Feedback{Feedback::DidRemoveCommand{sequence}});
        });
      });
}

std::shared_ptr<AIAgentChannel> AIAgentController::channel() const {
  auto services = dependencies_.services.lock();
  auto communication = services ? services->communication() : nullptr;
  if (!communication)
    return nullptr;
  // Null too once the end of the session dropped the channels (a feature change can still come then).
  return communication->findChannel<AIAgentChannel>();
}

std::optional<SessionModel> AIAgentController::sessionModel() const {
  auto services = dependencies_.services.lock();
  auto dataModel = services ? services->dataModel() : nullptr;
  if (!dataModel)
    return std::nullopt;
  return dataModel->sessionModel();
}

}  // namespace orvanta
