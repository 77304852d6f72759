#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/transport/channels/channel.h"

namespace orvanta {

// The pipe for the media framework's WebRTC signalling: the server's "pub" events go to the media service as
// JSON text, and the framework's outgoing messages leave as Socket.IO events. The messages themselves are
// not interpreted.
class JanusChannel final : public Channel {
 public:
  static constexpr std::string_view className = "JanusChannel";

  explicit JanusChannel(std::weak_ptr<ServiceProvider> services);

  // Nothing (not even the base's log line).
  void childSubscribeHandler(const Json& data) override;
  // The whole item list, channel name included, as JSON text to the media service.
  void pubEventHandler(const Json& data, const Ack& ack) override;

  // Emits the event `name` with [element 0, element 1] of `message`, a JSON array of a text and an array;
  // anything else is logged and dropped. The acknowledgement is logged.
  void sendChannelMessage(const std::string& name, const std::string& message);

  // The emit's channel and list, or the log line that explains why there is none (empty: dropped quietly).
  struct OutboundMessage {
    std::string channel;
    Json list;
  };
  struct Decoded {
    std::optional<OutboundMessage> message;
    std::string error;
  };
  static Decoded decodeOutbound(const std::string& message);
};

}  // namespace orvanta
