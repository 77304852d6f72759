#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// The technician's viewport on the shared display.
class ViewportChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ViewportChannel";

  explicit ViewportChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
