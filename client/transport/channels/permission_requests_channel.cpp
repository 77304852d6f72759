#include "client/transport/channels/permission_requests_channel.h"

#include <utility>

namespace orvanta {

PermissionRequestsChannel::PermissionRequestsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::PermissionRequests, std::move(services)) {}

}  // namespace orvanta
