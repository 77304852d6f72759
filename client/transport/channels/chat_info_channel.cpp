#include "client/transport/channels/chat_info_channel.h"

#include <utility>

namespace orvanta {

ChatInfoChannel::ChatInfoChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::ChatInfo, std::move(services)) {}

}  // namespace orvanta
