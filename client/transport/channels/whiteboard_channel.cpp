#include "client/transport/channels/whiteboard_channel.h"

#include <utility>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

ApplicationLogger& whiteboardChannelLogger() {
  return Logging::shared().logger();
}

}  // namespace

WhiteboardChannel::WhiteboardChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Whiteboard, std::move(services)) {}

void WhiteboardChannel::pubEventHandler(const Json& data, const Ack& ack) {
  // The base keeps the channel's own debug line of every published event.
  Channel::pubEventHandler(data, ack);
  whiteboardChannelLogger().debug(kLogComponent, "Data from whiteboard: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  const auto value = data[1].find("value");
  if (value == data[1].end() || !value->is_object())
    return;
  if (!permission_reading::annotationGranted(services())) {
    refusals_.refused(kLogComponent, "Refused whiteboard shapes: no annotation grant");
    return;
  }
  refusals_.allowed();
  auto decoded = WhiteboardShapeMessage::fromJSON(*value);
  if (!decoded.value) {
    whiteboardChannelLogger().error(kLogComponent, "Error decoding whiteboard shape: " + decoded.error);
    return;
  }
  if (auto target = delegate())
    target->didReceiveShapes(*decoded.value);
}

void WhiteboardChannel::removedEventHandler(const Json& data, const Ack& ack) {
  Channel::removedEventHandler(data, ack);
  whiteboardChannelLogger().debug(kLogComponent, "Removed from whiteboard: " + data.dump());
  if (!data.is_array() || data.size() < 2)
    return;
  std::string identifier;
  if (data[1].is_string()) {
    identifier = data[1].get<std::string>();
  } else if (data[1].is_object()) {
    const auto value = data[1].find("value");
    if (value == data[1].end() || !value->is_string())
      return;
    identifier = value->get<std::string>();
  } else {
    return;
  }
  if (auto target = delegate())
    target->didRemoveShape(identifier);
}

}  // namespace orvanta
