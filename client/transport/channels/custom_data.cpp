#include "client/transport/channels/custom_data.h"

namespace orvanta {

platform::socketio::Json CustomData::socketForm() const& {
  return CustomData(*this).socketForm();
}

platform::socketio::Json CustomData::socketForm() && {
  auto items = platform::socketio::Json::array();
  if (packetKey)
    items.push_back(std::move(*packetKey));
  items.push_back(std::move(values));
  items.push_back(std::move(timestamp));
  items.push_back(std::move(source));
  return items;
}

}  // namespace orvanta
