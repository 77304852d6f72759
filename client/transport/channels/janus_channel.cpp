#include "client/transport/channels/janus_channel.h"

#include <utility>

#include "base/bounded_json.h"
#include "client/logging/logging.h"
#include "client/media/media_service.h"
#include "client/media/signalling_redaction.h"
#include "client/transport/channels/registry_readers.h"

namespace orvanta {

namespace {

constexpr std::string_view kJanusChannelComponent = "Janus Channel";

ApplicationLogger& janusChannelLogger() {
  return Logging::shared().logger();
}

}  // namespace

JanusChannel::JanusChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Janus, std::move(services)) {}

void JanusChannel::childSubscribeHandler(const Json&) {}

void JanusChannel::pubEventHandler(const Json& data, const Ack&) {
  std::string text;
  try {
    text = data.dump();
  } catch (const Json::exception&) {
    // Invalid UTF-8 in a text of the event.
    janusChannelLogger().error(kJanusChannelComponent, "Failed to serialise inbound payload to JSON");
    return;
  }
  // Signalling carries ICE credentials and session tokens: only a redacted form reaches the log.
  janusChannelLogger().debug(kJanusChannelComponent, "Signalling data <- " + redactSignalling(text));
  const auto services = channel_registry::servicesOf(this->services());
  if (auto media = services ? services->media() : nullptr)
    media->handleChannelMessage(text);
}

JanusChannel::Decoded JanusChannel::decodeOutbound(const std::string& message) {
  Decoded decoded;
  if (!jsonNestingWithin(message)) {
    decoded.error = "Failed to decode message: nested too deeply";
    return decoded;
  }
  Json value;
  try {
    value = Json::parse(message);
  } catch (const Json::exception& error) {
    // A syntax error, or a number beyond a double ("1e999").
    decoded.error = std::string("Failed to decode message: ") + error.what();
    return decoded;
  }
  if (!value.is_array()) {
    decoded.error = "Bad json: " + redactSignalling(message);
    return decoded;
  }
  if (value.size() < 2 || !value[0].is_string() || !value[1].is_array())
    return decoded;
  decoded.message = OutboundMessage{value[0].get<std::string>(), std::move(value[1])};
  return decoded;
}

void JanusChannel::sendChannelMessage(const std::string& name, const std::string& message) {
  auto decoded = decodeOutbound(message);
  if (!decoded.message) {
    if (!decoded.error.empty())
      janusChannelLogger().error(kJanusChannelComponent, decoded.error);
    return;
  }
  sendRaw(std::move(decoded.message->channel), name, std::move(decoded.message->list),
          [name, logged = redactSignalling(message)](const Json& items) {
            janusChannelLogger().debug(
                kJanusChannelComponent,
                "sendChannelMessage '" + name + "' '" + logged + "' acknowledged: " + items.dump());
          });
}

}  // namespace orvanta
