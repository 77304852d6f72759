#include "client/transport/channels/stream_settings_channel.h"

#include <utility>

namespace orvanta {

StreamSettingsChannel::StreamSettingsChannel(std::weak_ptr<ServiceProvider> services)
    : ActiveStreamChannel(ChannelName::StreamSettings, std::move(services)) {}

}  // namespace orvanta
