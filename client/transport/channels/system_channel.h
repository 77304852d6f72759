#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// The system information of this machine.
class SystemChannel final : public Channel {
 public:
  static constexpr std::string_view className = "SystemChannel";

  explicit SystemChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
