#include "client/transport/channels/remote_control_channel.h"

#include <utility>

namespace orvanta {

RemoteControlChannel::RemoteControlChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::RemoteControl, std::move(services)) {}

}  // namespace orvanta
