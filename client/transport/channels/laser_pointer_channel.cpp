#include "client/transport/channels/laser_pointer_channel.h"

#include <algorithm>
#include <utility>

#include "client/transport/channels/permission_reading.h"

namespace orvanta {

LaserPointerChannel::LaserPointerChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::LaserPointer, std::move(services)) {}

void LaserPointerChannel::childSubscribeHandler(const Json&) {}

void LaserPointerChannel::pubEventHandler(const Json& data, const Ack&) {
  if (!data.is_array() || data.empty() || !data.back().is_string())
    return;
  // The pointer draws over the user's screen, so it needs the user's grant, not only the technician's message.
  if (!permission_reading::annotationGranted(services())) {
    refusals_.refused("Laser Pointer Channel", "Refused laser-pointer moves: no annotation grant");
    return;
  }
  refusals_.allowed();
  for (const Json& item : data) {
    if (!item.is_object())
      continue;
    auto value = item.find("value");
    if (value == item.end() || !value->is_object())
      return;
    auto ev = value->find("ev");
    if (ev == value->end() || !ev->is_string())
      return;
    const auto& kind = ev->get_ref<const std::string&>();
    if (kind != "mousemove" && kind != "leftmouseup")
      return;
    auto x = value->find("x");
    auto y = value->find("y");
    if (x == value->end() || !x->is_number() || y == value->end() || !y->is_number())
      return;
    auto delegate = this->delegate();
    if (!delegate)
      continue;
    if (kind == "mousemove")
      delegate->movePointer(x->get<double>(), y->get<double>());
    else
      delegate->pulsePointer(x->get<double>(), y->get<double>());
  }
}

}  // namespace orvanta
