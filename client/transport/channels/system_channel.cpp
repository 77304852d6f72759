#include "client/transport/channels/system_channel.h"

#include <utility>

namespace orvanta {

SystemChannel::SystemChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::System, std::move(services)) {}

}  // namespace orvanta
