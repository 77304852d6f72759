#pragma once

#include <memory>
#include <vector>

#include "client/transport/channels/channel.h"

namespace orvanta {

// The receiver of a channel event: the first of `channels` whose wire name equals data[0] exactly. Null (the
// event is dropped) when `data` is no list of at least two items, when data[0] is no text, or when no channel
// has that name ("mouse" has none).
std::shared_ptr<Channel> channelForEvent(const std::vector<std::shared_ptr<Channel>>& channels,
                                         const platform::socketio::Json& data);

}  // namespace orvanta
