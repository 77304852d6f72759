#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// Chunks of the activity recording.
class EnhancedLogChannel final : public Channel {
 public:
  static constexpr std::string_view className = "EnhancedLogChannel";

  explicit EnhancedLogChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
