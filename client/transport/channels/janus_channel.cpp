#include "client/transport/channels/janus_channel.h"

#include <utility>

namespace orvanta {

JanusChannel::JanusChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Janus, std::move(services)) {}

}  // namespace orvanta
