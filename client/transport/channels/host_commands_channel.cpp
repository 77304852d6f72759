#include "client/transport/channels/host_commands_channel.h"

#include <utility>

namespace orvanta {

HostCommandsChannel::HostCommandsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::HostCommands, std::move(services)) {}

}  // namespace orvanta
