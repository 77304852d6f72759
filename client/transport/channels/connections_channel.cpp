#include "client/transport/channels/connections_channel.h"

#include <utility>

namespace orvanta {

ConnectionsChannel::ConnectionsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Connections, std::move(services)) {}

}  // namespace orvanta
