#include "client/transport/channels/tiles_binary_channel.h"

#include <utility>

namespace orvanta {

TilesBinaryChannel::TilesBinaryChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::TilesBinary, std::move(services)) {}

}  // namespace orvanta
