#include "client/transport/channels/viewers_channel.h"

#include <utility>

namespace orvanta {

ViewersChannel::ViewersChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Viewers, std::move(services)) {}

}  // namespace orvanta
