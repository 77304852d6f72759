#pragma once

#include <memory>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// Screen tiles sent as binary attachments when WebRTC is not used.
class TilesBinaryChannel final : public Channel {
 public:
  static constexpr std::string_view className = "TilesBinaryChannel";

  explicit TilesBinaryChannel(std::weak_ptr<ServiceProvider> services);
};

}  // namespace orvanta
