#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/scheduler.h"
#include "client/commandagent/ai_agent_command_runner.h"
#include "client/commandagent/ai_agent_reducer.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"
#include "client/transport/channels/ai_agent_channel_delegate.h"

namespace orvanta {

class AIAgentChannel;

// The diagnostic command agent's loop: on while the session's "ai_agent" feature is, it queues the commands the
// "ai_agent" channel hands over, runs them one at a time through the runner, sends "running" at most once per
// status interval and each result once, and mirrors the elevated session's state for the banners.
//
// Threads: the reducer, the effects, the status checks and `lastStatusPublishedAt_` live on the loop's own
// thread. The channel calls `didReceiveCommand` on the socket queue; the runner's callbacks come from its run
// threads and the result's delivery from the channel's completion; all of them only post to the loop's thread.
class AIAgentController final : public ControllerWithEventHandlers<AIAgentModel,
                                                                   AIAgentUserEvent,
                                                                   AIAgentEffectsFeedbackEvent,
                                                                   AIAgentExternalEvent,
                                                                   AIAgentEffect>,
                                public AIAgentChannelDelegate {
 public:
  static constexpr std::string_view kLogComponent = "AI Agent Controller";
  // Between "running" messages of one command unless the request asks otherwise; never less than the minimum.
  static constexpr double kDefaultStatusInterval = 10.0;
  static constexpr double kMinimumStatusInterval = 1.0;

  struct Dependencies {
    // The registry: the session model, the "ai_agent" channel and the loop logger.
    std::weak_ptr<Services> services;
    // The program's is a ShellCommandRunner with a 1 s poll, 1800 s command and 600 s password time-out.
    std::shared_ptr<AIAgentCommandRunner> runner;
    // Asks the room settings to publish "uac_state" (the room-settings channel keeps its own rule); when empty
    // the registry's room-settings channel is asked.
    std::function<void()> publishUACState;
    // The clock of the status interval (the system's when none).
    std::shared_ptr<Scheduler> scheduler;
  };

  // The program's loop: the real executor (1 s output poll, 1800 s command and 600 s password time-out) with
  // the given terminal host and main queue, and the registry's services and room-settings channel.
  static Dependencies programDependencies(std::weak_ptr<Services> services,
                                          std::shared_ptr<platform::TerminalHost> terminalHost,
                                          std::function<void(std::function<void()>)> postToMain);

  AIAgentController(ConstructionKey key, Dependencies dependencies);

  ControllerKind kind() const override { return ControllerKind::aiAgent; }
  void start() override;
  void stop() override;

  // From the channel, on the socket queue.
  void didReceiveCommand(const AIShellCommandRequest& request) override;

  // Seconds between "running" messages for a request.
  static double statusInterval(const AIShellCommandRequest& request);

 protected:
  EffectRouter<AIAgentEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return dependencies_.services; }

 private:
  void enable();
  void disable();
  void executeNextCommand();
  void checkStatus(std::uint64_t sequence, const AIShellCommandRequest& request);
  void deliverResult(std::uint64_t sequence,
                     const AIShellCommandRequest& request,
                     AIAgentShellCommandExecutionResult result);
  std::shared_ptr<AIAgentChannel> channel() const;
  std::optional<SessionModel> sessionModel() const;

  Dependencies dependencies_;
  CancellableSet observers_;
  std::atomic<std::uint64_t> nextSequence_{1};
  std::atomic<bool> refusalLogged_{false};
  // On the loop's thread only.
  std::optional<Scheduler::Clock::time_point> lastStatusPublishedAt_;
  std::optional<std::uint64_t> launched_;  // handed to the runner and not finished yet
};

}  // namespace orvanta
