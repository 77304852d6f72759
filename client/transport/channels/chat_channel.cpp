#include "client/transport/channels/chat_channel.h"

#include <utility>

namespace orvanta {

ChatChannel::ChatChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Chat, std::move(services)) {}

}  // namespace orvanta
