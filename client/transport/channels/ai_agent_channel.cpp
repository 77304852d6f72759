#include "client/transport/channels/ai_agent_channel.h"

#include <utility>

namespace orvanta {

AIAgentChannel::AIAgentChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::AIAgent, std::move(services)) {}

}  // namespace orvanta
