#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// Commands between the host and the technicians ("endMeeting", stream started, ...).
class HostCommandsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "HostCommandsChannel";

  explicit HostCommandsChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
