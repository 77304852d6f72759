#include "client/transport/channels/state_channel.h"

#include <utility>

namespace orvanta {

StateChannel::StateChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::State, std::move(services)) {}

}  // namespace orvanta
