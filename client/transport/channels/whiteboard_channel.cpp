#include "client/transport/channels/whiteboard_channel.h"

#include <utility>

namespace orvanta {

WhiteboardChannel::WhiteboardChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Whiteboard, std::move(services)) {}

}  // namespace orvanta
