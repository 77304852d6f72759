// The "ai_agent" channel's handler with what the server sends: a published payload gives the AI-agent loop
// at most one command, never an empty one, and always with a job to answer under.
#include <string>

#include "client/commandagent/events/ai_shell_command_request.h"
#include "client/transport/channels/ai_agent_channel.h"
#include "client/transport/channels/ai_agent_channel_delegate.h"
#include "tests/fuzz/channel_fuzz.h"

namespace {

class CountingAgent final : public orvanta::AIAgentChannelDelegate {
 public:
  void didReceiveCommand(const orvanta::AIShellCommandRequest& request) override {
    ++commands;
    orvanta::fuzz::check(!request.command.empty(), "an empty command reached the loop");
    orvanta::fuzz::check(!request.jobId.empty(), "a command without a job reached the loop");
  }
  int commands = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& channel = orvanta::fuzz::sharedChannel<orvanta::AIAgentChannel>();
  auto& seen = orvanta::fuzz::sharedDelegate<CountingAgent>(
      channel, [](auto& c, auto delegate) { c.setDelegate(delegate); });
  return orvanta::fuzz::fuzzChannel(channel, data, size, [&](const std::string& event) {
    orvanta::fuzz::check(seen.commands <= (event == "pub" ? 1 : 0),
                         "commands only from a published payload, one at most");
    seen.commands = 0;
  });
}
