#include "client/transport/channels/enhanced_log_channel.h"

#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

EnhancedLogChannel::EnhancedLogChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::EnhancedLog, std::move(services)) {}

void EnhancedLogChannel::uploadChunk(std::vector<Json> events,
                                     bool isLastChunk,
                                     std::function<void(bool success)> completion) {
  auto socket = socketService();
  if (!socket || !socket->hasSocketManager()) {
    Logging::shared().logger().error(kLogComponent, "Chunk not uploaded: there is no socket connection");
    if (completion)
      completion(false);
    return;
  }
  Json arguments{{"data", Json(std::move(events))}, {"isLastChunk", isLastChunk}};
  socket->performOnSocketQueue([socket, wire = std::string(wireName()), arguments = std::move(arguments),
                                completion = std::move(completion)] {
    socket->emitCommand(wire, "uploadChunkedData", arguments, [completion](const Json& items) {
      const bool timedOut =
          items.is_array() && !items.empty() && items[0].is_string() && items[0] == "NO ACK";
      if (completion)
        completion(!timedOut);
    });
  });
}

}  // namespace orvanta
