#include "client/transport/channels/channel_routing.h"

namespace orvanta {

std::shared_ptr<Channel> channelForEvent(const std::vector<std::shared_ptr<Channel>>& channels,
                                         const platform::socketio::Json& data) {
  if (!data.is_array() || data.size() < 2 || !data[0].is_string())
    return nullptr;
  const auto& name = data[0].get_ref<const std::string&>();
  for (const auto& channel : channels) {
    if (channel && channel->wireName() == name)
      return channel;
  }
  return nullptr;
}

}  // namespace orvanta
