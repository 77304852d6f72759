#pragma once

namespace orvanta {

struct AIShellCommandRequest;

// The AI-agent loop as the "ai_agent" channel feeds it. Called on the socket queue once for each request
// parsed, in the order of the messages; the loop takes a request only while the feature is on.
class AIAgentChannelDelegate {
 public:
  virtual ~AIAgentChannelDelegate() = default;

  virtual void didReceiveCommand(const AIShellCommandRequest& request) = 0;
};

}  // namespace orvanta
