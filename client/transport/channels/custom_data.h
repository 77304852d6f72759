#pragma once

#include <optional>
#include <string>

#include "platform/socketio/socket_io_packet.h"

namespace orvanta {

// The envelope of a value a channel publishes with "request-set".
struct CustomData {
  std::optional<std::string> packetKey;
  platform::socketio::Json values;
  platform::socketio::Json timestamp;
  std::string source;

  bool operator==(const CustomData&) const = default;

  // The items as they travel: [packetKey (only when set), values, timestamp, source].
  platform::socketio::Json socketForm() const&;
  // As above, taking the values rather than copying them.
  platform::socketio::Json socketForm() &&;
};

}  // namespace orvanta
