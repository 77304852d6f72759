#include "client/transport/channels/ai_agent_channel.h"

#include <utility>

#include "client/commandagent/events/ai_shell_command_request.h"
#include "client/commandagent/wire/ai_agent_payload.h"
#include "client/commandagent/wire/result_completion.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

ApplicationLogger& aiAgentChannelLogger() {
  return Logging::shared().logger();
}

}  // namespace

AIAgentChannel::AIAgentChannel(std::weak_ptr<ServiceProvider> services, std::shared_ptr<Scheduler> scheduler)
    : Channel(ChannelName::AIAgent, std::move(services)),
      scheduler_(scheduler ? std::move(scheduler) : Scheduler::system()) {}

void AIAgentChannel::pubEventHandler(const Json& data, const Ack&) {
  handleCommandPayload(data);
}

void AIAgentChannel::handleCommandPayload(const Json& data) {
  auto parsed = ai_agent_payload::parseCommand(data, aiAgentNow());
  if (parsed.unknownKey)
    aiAgentChannelLogger().warning(kLogComponent, "Unknown AI agent pub key: " + *parsed.unknownKey);
  if (!parsed.request) {
    // Only the payload's shape: a command can hold secrets, and warnings reach the back end.
    aiAgentChannelLogger().warning(kLogComponent, "No AI agent shell commands found in payload: " +
                                                      ai_agent_payload::describeShape(data));
    return;
  }
  const AIShellCommandRequest& request = *parsed.request;
  aiAgentChannelLogger().info(kLogComponent, "Received AI agent command jobId=" + request.jobId);
  // The text only at debug: commands can hold secrets, and info lines reach the back end.
  aiAgentChannelLogger().debug(kLogComponent,
                               "AI agent command jobId=" + request.jobId + ": " + request.command);
  if (auto receiver = delegate())
    receiver->didReceiveCommand(request);
}

void AIAgentChannel::sendStatus(const AIShellCommandRequest& request) {
  command(std::nullopt, "powershell_tool_status", ai_agent_payload::statusArguments(request),
          [](const Json& ack) {
            aiAgentChannelLogger().debug(kLogComponent, "AI agent status ack: " + ack.dump());
          });
}

void AIAgentChannel::sendResult(const AIShellCommandRequest& request,
                                std::int32_t exitCode,
                                const std::string& stdoutText,
                                const std::string& stderrText,
                                std::function<void()> completion) {
  auto arguments = ai_agent_payload::resultArguments(request, exitCode, stdoutText, stderrText);
  // The wait starts before the send, so a result that cannot be sent still completes after 3.0 s.
  auto completionState = ResultCompletion::start(scheduler_, std::move(completion));
  command(std::nullopt, "powershell_tool_result", std::move(arguments), [completionState](const Json& ack) {
    aiAgentChannelLogger().debug(kLogComponent, "AI agent result ack: " + ack.dump());
    completionState->acknowledge();
  });
}

}  // namespace orvanta
