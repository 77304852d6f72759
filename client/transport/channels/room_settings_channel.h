#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// Room settings: the shared displays, thumbnails and the agent's mode.
class RoomSettingsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "RoomSettingsChannel";

  explicit RoomSettingsChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
