#include "client/transport/channels/enhanced_log_channel.h"

#include <utility>

namespace orvanta {

EnhancedLogChannel::EnhancedLogChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::EnhancedLog, std::move(services)) {}

}  // namespace orvanta
