#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// Information lines for the technicians' activity log.
class InfoLogChannel final : public Channel {
 public:
  static constexpr std::string_view className = "InfoLogChannel";

  explicit InfoLogChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
