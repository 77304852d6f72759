#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/scheduler.h"
#include "base/synchronized.h"
#include "client/transport/channels/ai_agent_channel_delegate.h"
#include "client/transport/channels/channel.h"

namespace orvanta {

struct AIShellCommandRequest;

// The technician's diagnostic shell commands and their answers. A "pub" under the key "powershell" becomes one
// request for the delegate (the AI-agent loop, set only while the agent is on); "powershell_tool_status" says a
// command runs and "powershell_tool_result" carries its trimmed output. The channel keeps no queue and runs
// nothing.
//
// Threads: published items arrive on the socket queue; the sends may be called from any thread. A result's
// completion runs on the thread of the acknowledgement or of the scheduler's timer, never on the caller's.
class AIAgentChannel final : public Channel {
 public:
  static constexpr std::string_view className = "AIAgentChannel";
  static constexpr std::string_view kLogComponent = "AIAgent Channel";

  // `scheduler` times the result's wait for its acknowledgement (the system clock when none is given).
  explicit AIAgentChannel(std::weak_ptr<ServiceProvider> services,
                          std::shared_ptr<Scheduler> scheduler = nullptr);

  // Held weakly; null while unset or gone.
  std::shared_ptr<AIAgentChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<AIAgentChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

  // "powershell_tool_status" with "running" for the request's job.
  void sendStatus(const AIShellCommandRequest& request);
  // "powershell_tool_result" with both texts trimmed to the request's limits. `completion` runs exactly once:
  // on the acknowledgement or 3.0 s after sending, whichever comes first, also when nothing could be sent.
  void sendResult(const AIShellCommandRequest& request,
                  std::int32_t exitCode,
                  const std::string& stdoutText,
                  const std::string& stderrText,
                  std::function<void()> completion);
  // One "pub" event's values: at most one request, handed to the delegate.
  void handleCommandPayload(const Json& data);

  void pubEventHandler(const Json& data, const Ack& ack) override;

 private:
  const std::shared_ptr<Scheduler> scheduler_;
  Synchronized<std::weak_ptr<AIAgentChannelDelegate>> delegate_;
};

}  // namespace orvanta
