#include "client/transport/channels/room_settings_channel.h"

#include <utility>

namespace orvanta {

RoomSettingsChannel::RoomSettingsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::RoomSettings, std::move(services)) {}

}  // namespace orvanta
