#include "client/transport/channels/privacy_curtain_channel.h"

#include <utility>

namespace orvanta {

PrivacyCurtainChannel::PrivacyCurtainChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::PrivacyCurtain, std::move(services)) {}

}  // namespace orvanta
