#include "client/transport/channels/viewport_channel.h"

#include <utility>

namespace orvanta {

ViewportChannel::ViewportChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::ViewPort, std::move(services)) {}

}  // namespace orvanta
