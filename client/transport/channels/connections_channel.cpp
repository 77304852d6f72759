#include "client/transport/channels/connections_channel.h"

#include <utility>

namespace orvanta {

ConnectionsChannel::ConnectionsChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Connections, std::move(services)) {}

std::optional<ConnectionsChannel::Ping> ConnectionsChannel::pingFromPub(const Json& data) {
  if (!data.is_array() || data.empty() || !data.back().is_string())
    return std::nullopt;
  std::optional<Ping> found;
  for (const auto& item : data) {
    if (!item.is_object())
      continue;
    const auto value = item.find("value");
    if (value == item.end() || !value->is_object())
      break;
    const auto ping = value->find("ping");
    if (ping == value->end() || !ping->is_number())
      break;
    found = Ping{data.back().get<std::string>(), ping->get<double>()};
  }
  return found;
}

void ConnectionsChannel::pubEventHandler(const Json& data, const Ack& ack) {
  Channel::pubEventHandler(data, ack);
  auto ping = pingFromPub(data);
  auto target = delegate();
  if (!ping || !target)
    return;
  target->modifyViewers([&](std::unordered_map<std::string, Viewer>& viewers) {
    if (auto viewer = viewers.find(ping->connectionId); viewer != viewers.end())
      viewer->second.latency = ping->ping;
  });
}

}  // namespace orvanta
