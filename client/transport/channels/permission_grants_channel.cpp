#include "client/transport/channels/permission_grants_channel.h"

#include <utility>

namespace orvanta {

PermissionGrantsChannel::PermissionGrantsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::PermissionGrants, std::move(services)) {}

}  // namespace orvanta
