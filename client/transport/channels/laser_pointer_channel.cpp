#include "client/transport/channels/laser_pointer_channel.h"

#include <utility>

namespace orvanta {

LaserPointerChannel::LaserPointerChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::LaserPointer, std::move(services)) {}

}  // namespace orvanta
