#include "client/transport/channels/info_log_channel.h"

#include <utility>

namespace orvanta {

InfoLogChannel::InfoLogChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::InfoLog, std::move(services)) {}

}  // namespace orvanta
