#include "client/transport/channels/tiles_binary_channel.h"

#include <chrono>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "client/logging/logging.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/registry_readers.h"
#include "client/transport/channels/room_settings_channel.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/channels/viewport_channel.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

namespace {

constexpr std::string_view kTilesBinaryChannelComponent = "Tiles Binary";

ApplicationLogger& tilesBinaryChannelLogger() {
  return Logging::shared().logger();
}

double nowMilliseconds() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A number of the record, 0 when missing or of another type.
double numberAt(const Channel::Json& object, std::string_view key) {
  if (!object.is_object())
    return 0;
  auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

}  // namespace

TilesBinaryChannel::TilesBinaryChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::TilesBinary, std::move(services)) {}

Channel::Json TilesBinaryChannel::frameRecord(std::vector<MediaTile> tiles,
                                              double width,
                                              double height,
                                              int64_t timestamp) {
  Json map = Json::object();
  for (auto& tile : tiles) {
    const std::string key = "t" + std::to_string(tile.gridX) + "x" + std::to_string(tile.gridY);
    Json entry = Json::object();
    entry["id"] = key;
    entry["x"] = tile.x;
    entry["y"] = tile.y;
    entry["raw"] = Json::binary(std::move(tile.jpegData));
    entry["w"] = tile.width;
    entry["h"] = tile.height;
    entry["ts"] = timestamp;
    map[key] = std::move(entry);
  }
  Json frame = Json::object();
  frame["tiles"] = std::move(map);
  frame["dimensions"] = Json{{"width", width}, {"height", height}};
  return frame;
}

Channel::Json TilesBinaryChannel::viewportRecord(double width, double height, double now) {
  Json record = Json::object();
  record["width"] = width;
  record["height"] = height;
  record["ts"] = fmt::format("{:.3f}", now);
  return record;
}

bool TilesBinaryChannel::sendTiles(std::vector<MediaTile> tiles, double width, double height) {
  const auto timestamp = static_cast<int64_t>(nowMilliseconds());
  return sendFrame(frameRecord(std::move(tiles), width, height, timestamp));
}

bool TilesBinaryChannel::socketConnected() const {
  const auto transport = channel_registry::model<TransportModel>(services());
  return transport && transport->socketState == platform::socketio::SocketIoStatus::connected;
}

bool TilesBinaryChannel::sendFrame(Json frame) {
  const Json dimensions = frame.is_object() && frame.contains("dimensions") ? frame["dimensions"] : Json();
  const ScreenSize size{numberAt(dimensions, "width"), numberAt(dimensions, "height")};
  const bool connected = socketConnected();
  if (size != prevScreenSize_.get()) {
    Json viewport = viewportRecord(size.width, size.height, nowMilliseconds());
    tilesBinaryChannelLogger().debug(kTilesBinaryChannelComponent, "viewport " + viewport.dump());
    const auto services = channel_registry::servicesOf(this->services());
    const auto communication = services ? services->communication() : nullptr;
    // The channels are gone once the end of the session disposed them; a frame still on its way then only
    // waits for the socket's end.
    const auto viewportChannel = communication ? communication->findChannel<ViewportChannel>() : nullptr;
    const auto roomSettings = communication ? communication->findChannel<RoomSettingsChannel>() : nullptr;
    if (connected && viewportChannel && roomSettings) {
      prevScreenSize_.set(size);
      viewportChannel->requestSet(
          std::nullopt, std::move(viewport), std::nullopt, "test", [](const Json& items) {
            tilesBinaryChannelLogger().debug(kTilesBinaryChannelComponent,
                                             "request-set viewport response: " + items.dump());
          });
      roomSettings->requestSet("dynamicStream", RoomSettingsChannel::screenInfo(), std::nullopt, "test", {});
    }
  }
  const auto tiles = frame.is_object() ? frame.find("tiles") : frame.end();
  if (tiles == frame.end() || !tiles->is_object() || tiles->empty())
    return true;
  if (!connected)
    return false;
  const auto socket = socketService();
  const std::size_t unsent = socket ? socket->unsentBytes() : 0;
  if (unsent > kMostUnsentBytes) {
    if (!dropping_.exchange(true))
      tilesBinaryChannelLogger().warning(
          kTilesBinaryChannelComponent,
          "The connection holds " + std::to_string(unsent) +
              " bytes not yet sent: tiles are dropped until it drains, then every tile is sent again");
    return false;
  }
  if (dropping_.exchange(false))
    tilesBinaryChannelLogger().info(kTilesBinaryChannelComponent,
                                    "The connection drained: tiles go out again");
  // One sent-tiles rate sample per acknowledged frame, for the host bandwidth the state channel publishes: of
  // the JPEG bytes, nearly all that a frame sends (the frame's text form would write each byte as a number).
  std::size_t jpegBytes = 0;
  for (const auto& tile : *tiles) {
    const auto raw = tile.is_object() ? tile.find("raw") : tile.end();
    if (raw != tile.end() && raw->is_binary())
      jpegBytes += raw->get_binary().size();
  }
  const double kilobytes = static_cast<double>(jpegBytes) / 1024.0;
  const auto sentAt = std::chrono::steady_clock::now();
  requestSet(std::nullopt, std::move(*tiles), std::nullopt, "test",
             [weak = weak_from_this(), kilobytes, sentAt](const Json& items) {
               auto self = weak.lock();
               if (!self)
                 return;
               const bool timedOut = items.is_array() && !items.empty() && items[0] == "NO ACK";
               const double seconds =
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - sentAt).count();
               if (!timedOut && seconds > 0) {
                 const auto services = channel_registry::servicesOf(self->services());
                 // Looked up among the channels, not by the typed lookup: a registry without the state channel keeps no
                 // samples.
                 if (const auto communication = services ? services->communication() : nullptr) {
                   for (const auto& channel : communication->channels()) {
                     if (auto state = std::dynamic_pointer_cast<StateChannel>(channel)) {
                       state->addSentTilesSample(kilobytes / seconds);
                       break;
                     }
                   }
                 }
               }
               if (auto observer = self->tilesAcknowledged_.get())
                 observer(items);
               if (items.is_array() && !items.empty() && items[0] == "NO ACK")
                 tilesBinaryChannelLogger().debug(kTilesBinaryChannelComponent,
                                                  "Sending tile object DONE with error: " + items.dump());
             });
  return true;
}

}  // namespace orvanta
