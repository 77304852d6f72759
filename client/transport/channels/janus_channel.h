#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// The media framework's signalling messages.
class JanusChannel final : public Channel {
 public:
  static constexpr std::string_view className = "JanusChannel";

  explicit JanusChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
